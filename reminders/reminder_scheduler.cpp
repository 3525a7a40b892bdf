/*
 * Brings the desktop reminders up to date on a timer. Each pass reads the clock once and, inside
 * the store's lock, collects due reminders, moves daily ones forward by whole days and erases
 * one-off ones; it then persists and notifies outside the lock. The detached thread repeats the
 * pass until the process ends.
 */
#include "reminders/reminder_scheduler.hpp"

#include <limits>
#include <string>
#include <system_error>
#include <thread>

#include "reminders/reminder_file.hpp"
#include "support/io_error.hpp"

namespace tarvenol {
namespace {

// Copies of the reminders to post, and whether the map was modified and so needs writing.
struct PassOutcome {
    std::vector<DesktopReminder> to_show;
    bool changed = false;
};

// Lateness of a due reminder; unsigned because a trigger far in the past makes the difference
// exceed the signed range.
std::uint64_t lateness(std::int64_t trigger_at, std::int64_t now) {
    return static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(trigger_at);
}

PassOutcome bring_up_to_date(DesktopReminderMap& reminders, std::int64_t now) {
    PassOutcome outcome;
    std::vector<std::string> to_remove;
    for (auto& [id, reminder] : reminders) {
        if (reminder.trigger_at > now) continue;
        // Only reminders at most 20,000 ms late are posted: one 15,000 ms late is posted, one
        // 25,000 ms late is not, but both are still moved or removed below.
        if (lateness(reminder.trigger_at, now) <= desktop_reminder_grace_millis) outcome.to_show.push_back(reminder);
        if (reminder.repeats_daily)
            reminder.trigger_at = next_daily_trigger(reminder.trigger_at, now);
        else
            to_remove.push_back(id);
        outcome.changed = true;
    }
    // Erasing waits until after the loop because erasing inside the range-for would invalidate its
    // iterator.
    for (const auto& id : to_remove) reminders.erase(id);
    return outcome;
}

}  // namespace

std::int64_t next_daily_trigger(std::int64_t trigger_at, std::int64_t now) {
    if (trigger_at > now) return trigger_at;
    // Example: a trigger of 1,000 and a now of 216,001,000 (2.5 days later) give 2 + 1 = 3 days,
    // so the result is 259,201,000. When now equals the trigger, the result is one day later.
    const std::uint64_t days = lateness(trigger_at, now) / desktop_reminder_day_millis + 1;
    const __int128 next = static_cast<__int128>(trigger_at) + static_cast<__int128>(days) * desktop_reminder_day_millis;
    // Only a clock within a day of the end of time gets here; stay representable.
    if (next > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(next);
}

void process_desktop_reminders(const DataDirectory& data, const DesktopReminderScheduler& store, const Clock& clock,
                               Notifier& notifier) {
    const std::int64_t now = clock();
    auto outcome =
        store.with_reminders([now](DesktopReminderMap& reminders) { return bring_up_to_date(reminders, now); });
    if (!outcome) return;
    // This write runs after with_reminders has returned, so the lock is not held during file I/O.
    if (outcome->changed) (void)persist_desktop_reminders(data, store);
    for (const auto& reminder : outcome->to_show) (void)notifier.show_notification(reminder.title, reminder.body);
}

Result<> start_desktop_reminder_scheduler(DataDirectory data, DesktopReminderScheduler store, Clock clock,
                                          Notifier& notifier) {
    try {
        // The thread owns moved copies of the directory, store and clock; only the notifier is
        // shared by reference. The std::thread constructor throws std::system_error when no thread
        // can start.
        std::thread([data = std::move(data), store = std::move(store), clock = std::move(clock), &notifier] {
            for (;;) {
                process_desktop_reminders(data, store, clock, notifier);
                std::this_thread::sleep_for(desktop_reminder_pass_interval);
            }
        }).detach();
    } catch (const std::system_error& error) {
        return fail("failed to spawn thread: " + io_error_text(error.code()));
    }
    return {};
}

}  // namespace tarvenol
