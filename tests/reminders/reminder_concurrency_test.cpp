#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

#include "reminder_test_support.hpp"
#include "reminders/reminder_commands.hpp"
#include "reminders/reminder_scheduler.hpp"
#include "shell/headless/recording_services.hpp"

namespace tarvenol {
namespace {

// The commands (main thread) and scheduler passes (scheduler thread) share one store and one
// file. Each round starts a command and a pass at the same moment; once both are done, the file
// must hold exactly the store, whichever of the two took its snapshot last.
TEST(ReminderConcurrency, CommandsAndPassesOnOneStoreLeaveTheFileEqualToTheStore) {
    constexpr int rounds = 200;
    ReminderFixture fixture;
    std::atomic<std::int64_t> time{1'765'785'600'000};
    const Clock clock = [&] { return time.load(); };
    // The commands' own time check is not under test here; with it at zero no trigger is refused.
    const Clock command_clock = [] { return std::int64_t{0}; };
    RecordingNotifier notifier;
    std::barrier round(2);
    int failures = 0;
    int mismatches = 0;

    std::thread passes([&] {
        for (int i = 0; i < rounds; ++i) {
            round.arrive_and_wait();
            time += 1'000;
            process_desktop_reminders(fixture.data, fixture.store, clock, notifier);
            round.arrive_and_wait();
        }
    });
    for (int i = 0; i < rounds; ++i) {
        round.arrive_and_wait();
        const std::int64_t at = time.load();
        Result<> done;
        if (i % 3 == 0)
            done = schedule_desktop_daily_reminder(fixture.data, fixture.store,
                                                   {"daily " + std::to_string(i % 5), "d", "b", at - 7});
        else if (i % 3 == 1)
            done = schedule_desktop_task_reminder(fixture.data, fixture.store, command_clock,
                                                  {"task " + std::to_string(i % 7), "t", "b", at + 1'000 * (1 + i % 4)});
        else
            done = cancel_desktop_reminder(fixture.data, fixture.store, "task " + std::to_string(i % 5));
        if (!done) ++failures;
        round.arrive_and_wait();
        // The pass thread now waits for the next round: the store and the file are at rest.
        if (fixture.file_contents() != fixture.contents()) ++mismatches;
    }
    passes.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(notifier.posted().empty());  // the passes really fired reminders meanwhile
    EXPECT_EQ(fixture.file_contents(), fixture.contents());
}

}  // namespace
}  // namespace tarvenol
