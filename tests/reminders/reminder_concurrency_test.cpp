#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "reminder_test_support.hpp"
#include "reminders/reminder_commands.hpp"
#include "reminders/reminder_scheduler.hpp"
#include "shell/headless/recording_services.hpp"

namespace tarvenol {
namespace {

// The commands (main thread) and scheduler passes (scheduler thread) share one store and one
// file. Whatever the interleaving, the file written last must hold the store's final state.
TEST(ReminderConcurrency, CommandsAndPassesOnOneStoreLeaveTheFileEqualToTheStore) {
    constexpr int iterations = 300;
    ReminderFixture fixture;
    std::atomic<std::int64_t> time{1'765'785'600'000};
    const Clock clock = [&] { return time.load(); };
    // The commands' own time check is not under test here; with it at zero no trigger is refused.
    const Clock command_clock = [] { return std::int64_t{0}; };
    RecordingNotifier notifier;
    std::atomic<int> failures{0};

    std::thread commands([&] {
        for (int i = 0; i < iterations; ++i) {
            const std::string task = "task " + std::to_string(i % 7);
            const std::string daily = "daily " + std::to_string(i % 5);
            const std::int64_t at = clock();
            if (!schedule_desktop_task_reminder(fixture.data, fixture.store, command_clock,
                                                {task, "t", "b", at + 1'000 * (1 + i % 4) + 50'000}))
                ++failures;
            if (i % 3 == 0 && !schedule_desktop_daily_reminder(fixture.data, fixture.store, {daily, "d", "b", at - 7}))
                ++failures;
            if (i % 4 == 0 && !cancel_desktop_reminder(fixture.data, fixture.store, "task " + std::to_string(i % 3)))
                ++failures;
        }
    });
    std::thread passes([&] {
        for (int i = 0; i < iterations; ++i) {
            time += 1'000;
            process_desktop_reminders(fixture.data, fixture.store, clock, notifier);
        }
    });
    commands.join();
    passes.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(notifier.posted().empty());  // the passes really fired reminders meanwhile
    EXPECT_EQ(fixture.file_contents(), fixture.contents());
}

}  // namespace
}  // namespace tarvenol
