/*
 * Checks the reminder commands (scheduling one-off and daily reminders, and cancelling by id)
 * against a fresh ReminderFixture. After each call it compares the in-memory store with the
 * reminders file. Each command validates its input, changes the store under the lock, then writes
 * the whole store. The tests show which failures stop the change (a past trigger, a broken lock)
 * and which are only reported (a failed write, after which the store keeps the change and a later
 * write brings the file level with it).
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "reminder_test_support.hpp"
#include "reminders/reminder_commands.hpp"
#include "reminders/reminder_scheduler.hpp"
#include "shell/headless/recording_services.hpp"

namespace tarvenol {
namespace {

// A fixed clock value in milliseconds, so the task time check compares against a known instant
// rather than the real clock.
constexpr std::int64_t now = 1'765'812'218'000;
const Clock clock_at_now = [] { return now; };

// A task trigger is refused unless it is strictly greater than the clock, so a trigger equal to
// now counts as past, as does a negative time. On refusal neither the store nor the file is
// touched; the file is not even created. With now + 1 the file holds exactly one compact record,
// with repeatsDaily false.
TEST(ReminderCommands, TaskReminderMustLieAfterNow) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {now - 1, "desktop_reminder_time_in_past"},
        {now, "desktop_reminder_time_in_past"},
        {-1, "desktop_reminder_time_in_past"},
        {now + 1, ""},
    };
    for (const auto& [trigger_at, error] : cases) {
        // A fresh fixture per case, so a refused case cannot see a record written by an accepted
        // one.
        ReminderFixture fixture;
        auto scheduled = schedule_desktop_task_reminder(fixture.data, fixture.store, clock_at_now,
                                                        {"t", "title", "body", trigger_at});
        if (!error.empty()) {
            EXPECT_EQ(error_of(scheduled), error) << trigger_at;
            EXPECT_TRUE(fixture.contents().empty());
            EXPECT_FALSE(std::filesystem::exists(fixture.file()));
        } else {
            ASSERT_TRUE(scheduled) << scheduled.error();
            EXPECT_EQ(fixture.file_text(), "[{\"id\":\"t\",\"title\":\"title\",\"body\":\"body\",\"triggerAt\":" +
                                               std::to_string(now + 1) + ",\"repeatsDaily\":false}]");
        }
    }
}

// Task and daily commands share one id space: scheduling under an existing id replaces the record,
// whichever command made it. The daily command takes no clock and stores a past trigger such as
// -86'400'000 unchanged.
TEST(ReminderCommands, OneIdNamesOneReminderWhicheverCommandMadeIt) {
    ReminderFixture fixture;
    ASSERT_TRUE(schedule_desktop_daily_reminder(fixture.data, fixture.store, {"x", "daily", "", -86'400'000}));
    EXPECT_EQ(fixture.contents(), (DesktopReminderMap{{"x", {"x", "daily", "", -86'400'000, true}}}));

    ASSERT_TRUE(schedule_desktop_task_reminder(fixture.data, fixture.store, clock_at_now, {"x", "once", "b", now + 5}));
    ASSERT_TRUE(schedule_desktop_task_reminder(fixture.data, fixture.store, clock_at_now, {"x", "again", "", now + 6}));
    // Empty id, title and body and a zero trigger are all accepted by the daily command.
    ASSERT_TRUE(schedule_desktop_daily_reminder(fixture.data, fixture.store, {"", "", "", 0}));
    const DesktopReminderMap expected{{"x", {"x", "again", "", now + 6, false}}, {"", {"", "", "", 0, true}}};
    EXPECT_EQ(fixture.contents(), expected);
    EXPECT_EQ(fixture.file_contents(), expected);

    // Cancelling both ids leaves an empty array in the file, not a deleted file.
    ASSERT_TRUE(cancel_desktop_reminder(fixture.data, fixture.store, "x"));
    ASSERT_TRUE(cancel_desktop_reminder(fixture.data, fixture.store, ""));
    EXPECT_EQ(fixture.file_text(), "[]");
}

// Cancelling an id the store lacks still succeeds and writes the whole store exactly once, so a
// missing file becomes [].
TEST(ReminderCommands, CancellingAnUnknownIdStillRewritesTheFile) {
    ReminderFixture fixture;
    // Set up before the call so the kernel counts only the write the cancel makes.
    FileWriteCounter writes(fixture.data_path, desktop_reminders_file_name);
    ASSERT_TRUE(cancel_desktop_reminder(fixture.data, fixture.store, "nothing"));
    EXPECT_EQ(fixture.file_text(), "[]");
    EXPECT_EQ(writes.count(), 1);
}

// A directory at the file's path makes every write fail with the system text, yet both commands
// keep their change in the store. A pass at now + 1 fires the task, which is then removed, and
// keeps the daily one at now + 2 because it is not yet due.
TEST(ReminderCommands, FailedWriteIsReportedButTheReminderStaysAndFires) {
    ReminderFixture fixture;
    std::filesystem::create_directories(fixture.file());
    EXPECT_EQ(error_of(schedule_desktop_task_reminder(fixture.data, fixture.store, clock_at_now,
                                                      {"t", "title", "body", now + 1})),
              "Is a directory (os error 21)");
    EXPECT_EQ(error_of(schedule_desktop_daily_reminder(fixture.data, fixture.store, {"d", "daily", "", now + 2})),
              "Is a directory (os error 21)");
    EXPECT_EQ(fixture.contents().size(), 2u);

    RecordingNotifier notifier;
    process_desktop_reminders(
        fixture.data, fixture.store, [] { return now + 1; }, notifier);
    EXPECT_EQ(notifier.posted(), (std::vector<PostedNotification>{{"title", "body"}}));
    EXPECT_EQ(fixture.contents(), (DesktopReminderMap{{"d", {"d", "daily", "", now + 2, true}}}));

    // Once the file can be written again, the next change carries the whole store.
    std::filesystem::remove(fixture.file());
    // With the directory gone the cancel can write, and the file then equals the whole store,
    // including the daily reminder whose own write had failed.
    ASSERT_TRUE(cancel_desktop_reminder(fixture.data, fixture.store, "t"));
    EXPECT_EQ(fixture.file_contents(), fixture.contents());
}

// After break_lock every command fails with the lock error and writes nothing. A pass posts
// nothing even though "due" is due at now, and the file keeps its earlier bytes.
TEST(ReminderCommands, BrokenLockRefusesEverythingAndLeavesTheFileAlone) {
    ReminderFixture fixture;
    fixture.seed({{"due", "due", "", now, false}});
    ASSERT_TRUE(persist_desktop_reminders(fixture.data, fixture.store));
    const auto before = fixture.file_text();
    FileWriteCounter writes(fixture.data_path, desktop_reminders_file_name);
    fixture.break_lock();

    const std::string failed = "desktop_reminders_lock_failed";
    EXPECT_EQ(
        error_of(schedule_desktop_task_reminder(fixture.data, fixture.store, clock_at_now, {"t", "", "", now + 1})),
        failed);
    EXPECT_EQ(error_of(schedule_desktop_daily_reminder(fixture.data, fixture.store, {"d", "", "", now})), failed);
    EXPECT_EQ(error_of(cancel_desktop_reminder(fixture.data, fixture.store, "due")), failed);
    // The time check comes first and needs no lock.
    EXPECT_EQ(error_of(schedule_desktop_task_reminder(fixture.data, fixture.store, clock_at_now, {"t", "", "", now})),
              "desktop_reminder_time_in_past");

    RecordingNotifier notifier;
    // On a working store the record due at now would fire; here the pass cannot read the store, so
    // nothing is posted and the write count stays at zero.
    process_desktop_reminders(fixture.data, fixture.store, clock_at_now, notifier);
    EXPECT_TRUE(notifier.posted().empty());
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(fixture.file_text(), before);
}

}  // namespace
}  // namespace tarvenol
