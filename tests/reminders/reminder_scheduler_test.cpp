/*
 * Tests a single scheduler pass: which reminders it shows, how it moves or removes them, and that
 * it writes the file once before any notification goes out. In expect_pass, each row gives a
 * reminder's offset from now, whether it is shown and where it ends up. A notifier that observes
 * each post checks the file at that moment. Further tests cover the 20'000 ms grace window, daily
 * catch-up, failing notifications and the thread's first pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

#include "reminder_test_support.hpp"
#include "reminders/reminder_scheduler.hpp"
#include "shell/headless/recording_services.hpp"

namespace tarvenol {
namespace {

constexpr std::int64_t now = 1'765'785'600'000;  // 2025-12-15T08:00:00Z
constexpr std::int64_t day = desktop_reminder_day_millis;
const Clock clock_at_now = [] { return now; };

// Calls `observe` as each notification is posted, then records it like RecordingNotifier.
class ObservingNotifier final : public Notifier {
public:
    explicit ObservingNotifier(std::function<void()> observe) : m_observe(std::move(observe)) {}
    // The observer runs before the post is recorded, so it sees the file exactly as it stood when
    // the notification went out.
    Result<> show_notification(std::string_view title, std::string_view body) override {
        m_observe();
        return recorder.show_notification(title, body);
    }
    RecordingNotifier recorder;

private:
    std::function<void()> m_observe;
};

// Sorted so that the checks do not depend on the order in which the pass visits reminders.
std::vector<std::string> sorted_titles(const std::vector<PostedNotification>& posted) {
    std::vector<std::string> titles;
    for (const auto& notification : posted) titles.push_back(notification.title);
    std::sort(titles.begin(), titles.end());
    return titles;
}

// One pass over a store seeded with `rows`; each row says whether it is shown and where it ends up.
struct Row {
    const char* id;
    std::int64_t offset;  // triggerAt relative to now
    bool daily;
    bool shown;
    std::optional<std::int64_t> after;  // triggerAt relative to now after the pass; none: removed
};

// The file is written once beforehand, so the counter measures only the write made by the pass.
// Each post must then see exactly one write and a file already equal to the expected final store,
// which shows the pass writes before it notifies.
void expect_pass(const std::vector<Row>& rows) {
    ReminderFixture fixture;
    DesktopReminderMap expected;
    std::vector<std::string> expected_shown;
    for (const auto& row : rows) {
        // The title equals the id and the body is "body " plus the id, so each post can be traced
        // back to its row.
        fixture.seed({{row.id, row.id, std::string("body ") + row.id, now + row.offset, row.daily}});
        if (row.after) expected[row.id] = {row.id, row.id, std::string("body ") + row.id, now + *row.after, row.daily};
        if (row.shown) expected_shown.push_back(row.id);
    }
    std::sort(expected_shown.begin(), expected_shown.end());
    ASSERT_TRUE(persist_desktop_reminders(fixture.data, fixture.store));
    FileWriteCounter writes(fixture.data_path, desktop_reminders_file_name);

    // The file must already be written, once, when the first notification goes out.
    std::vector<int> writes_when_shown;
    ObservingNotifier notifier([&] {
        writes_when_shown.push_back(writes.count());
        EXPECT_EQ(fixture.file_contents(), expected);
    });
    process_desktop_reminders(fixture.data, fixture.store, clock_at_now, notifier);

    EXPECT_EQ(fixture.contents(), expected);
    EXPECT_EQ(sorted_titles(notifier.recorder.posted()), expected_shown);
    // One entry per post, each recording that one write had happened by then.
    EXPECT_EQ(writes_when_shown, std::vector<int>(expected_shown.size(), 1));
    EXPECT_EQ(writes.count(), 1);
    for (const auto& posted : notifier.recorder.posted()) EXPECT_EQ(posted.body, "body " + posted.title);
}

// A due one-off reminder is shown and removed, one that is too late is removed unshown, and a
// future one stays. A daily reminder inside the window is shown and moves one day on. One that is
// days late jumps to its next occurrence without being shown.
TEST(ReminderScheduler, WorkedExample) {
    expect_pass({
        {"A", 1, false, false, 1},
        {"B", -10'000, false, true, std::nullopt},
        {"C", -100'000, false, false, std::nullopt},
        {"D", -5'000, true, true, day - 5'000},
        {"E", -(3 * day + 1'000), true, false, day - 1'000},
    });
}

// The window includes 20'000 ms late and excludes 20'001, for one-off and daily reminders alike. A
// late daily reminder outside the window is still moved forward.
TEST(ReminderScheduler, GraceWindowBoundaries) {
    expect_pass({
        {"due now", 0, false, true, std::nullopt},
        {"20000 late", -20'000, false, true, std::nullopt},
        {"20001 late", -20'001, false, false, std::nullopt},
        {"daily 20001 late", -20'001, true, false, day - 20'001},
        {"daily 20000 late", -20'000, true, true, day - 20'000},
        {"not yet", 1, true, false, 1},
    });
}

// A daily reminder missed by whole days moves to its first occurrence strictly after now. Exactly
// one day late lands at now + day, not at now, and ten days plus 7 ms late lands at now + day - 7.
TEST(ReminderScheduler, DailyCatchUpJumpsStraightToTheNextOccurrence) {
    expect_pass({
        {"one day late", -day, true, false, day},
        {"almost a day", -(day - 1), true, false, 1},
        {"ten days", -(10 * day + 7), true, false, day - 7},
        {"due now", 0, true, true, day},
    });

    // For any trigger before now, including the int64 minimum, next_daily_trigger gives a time
    // after now, at most one day ahead and a whole number of days from the trigger.
    const std::int64_t extremes[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, now - 1};
    for (std::int64_t trigger_at : extremes) {
        const std::int64_t next = next_daily_trigger(trigger_at, now);
        EXPECT_GT(next, now) << trigger_at;
        EXPECT_LE(next - now, day) << trigger_at;
        // __int128 keeps next minus the int64 minimum from overflowing.
        EXPECT_EQ((static_cast<__int128>(next) - trigger_at) % day, 0) << trigger_at;
    }
}

// A pass over an empty store writes nothing, not even an empty file. A daily reminder due now is
// shown once. Later passes, 5'000 ms on and just before the next day, find nothing due and write
// nothing, so the only write is the one that moves the reminder a day ahead.
TEST(ReminderScheduler, DailyReminderIsShownOnceAndPassesWithNothingDueWriteNothing) {
    ReminderFixture fixture;
    RecordingNotifier notifier;
    FileWriteCounter writes(fixture.data_path, desktop_reminders_file_name);
    process_desktop_reminders(fixture.data, fixture.store, clock_at_now, notifier);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(std::filesystem::exists(fixture.file()));

    fixture.seed({{"daily", "08:00", "", now, true}});
    process_desktop_reminders(fixture.data, fixture.store, clock_at_now, notifier);
    process_desktop_reminders(
        fixture.data, fixture.store, [] { return now + 5'000; }, notifier);
    process_desktop_reminders(
        fixture.data, fixture.store, [] { return now + day - 1; }, notifier);
    EXPECT_EQ(notifier.posted().size(), 1u);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(fixture.file_contents(), (DesktopReminderMap{{"daily", {"daily", "08:00", "", now + day, true}}}));
}

// Both due reminders are tried even though each post fails, and both are still removed. Only c,
// not yet due, remains, and the file matches the store.
TEST(ReminderScheduler, FailingNotificationsDoNotKeepRemindersOrStopTheOthers) {
    ReminderFixture fixture;
    fixture.seed({{"a", "a", "", now, false}, {"b", "b", "", now - 1, false}, {"c", "c", "", now + 1, false}});
    int attempts = 0;
    ObservingNotifier notifier([&] { ++attempts; });
    notifier.recorder.fail_with("notification service unavailable");
    process_desktop_reminders(fixture.data, fixture.store, clock_at_now, notifier);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(fixture.contents().size(), 1u);
    EXPECT_EQ(fixture.file_contents(), fixture.contents());
}

// Never destroyed: the scheduler thread it is handed to runs until the process ends.
class SignallingNotifier final : public Notifier {
public:
    // Records the title under the mutex and wakes the waiter, since the scheduler thread calls
    // this while the test thread waits.
    Result<> show_notification(std::string_view title, std::string_view) override {
        std::scoped_lock lock(m_mutex);
        m_titles.emplace_back(title);
        m_posted.notify_all();
        return {};
    }
    std::vector<std::string> wait_for_first() {
        std::unique_lock lock(m_mutex);
        // Returns after the first title or after 60 seconds; on a timeout the list is empty and
        // the check below fails.
        m_posted.wait_for(lock, std::chrono::seconds(60), [&] { return !m_titles.empty(); });
        return m_titles;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::vector<std::string> m_titles;
};

TEST(ReminderScheduler, ThreadRunsItsFirstPassAtOnce) {
    static auto* notifier = new SignallingNotifier;
    ReminderFixture fixture;
    fixture.seed({{"missed while closed", "shown", "", now - 1'000, false}});
    // The reminder is 1'000 ms late, inside the window, so the thread's first pass shows it and
    // removes it from the store while the test waits for the post.
    ASSERT_TRUE(start_desktop_reminder_scheduler(fixture.data, fixture.store, clock_at_now, *notifier));
    EXPECT_EQ(notifier->wait_for_first(), std::vector<std::string>{"shown"});
    EXPECT_TRUE(fixture.contents().empty());
}

}  // namespace
}  // namespace tarvenol
