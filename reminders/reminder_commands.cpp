/*
 * Implements the reminder commands by changing the shared map under its lock and then persisting a
 * fresh snapshot. A failed store change returns before any write.
 */
#include "reminders/reminder_commands.hpp"

#include "reminders/reminder_file.hpp"

namespace tarvenol {
namespace {

Result<> store_and_persist(const DataDirectory& data, const DesktopReminderScheduler& store, DesktopReminder reminder) {
    auto stored = store.with_reminders([&](DesktopReminderMap& reminders) {
        // The key is copied before the record is moved into the map; an existing record with the
        // same id is replaced.
        std::string id = reminder.id;
        reminders.insert_or_assign(std::move(id), std::move(reminder));
    });
    if (!stored) return stored;
    // persist_desktop_reminders takes its own snapshot, so it may also write changes other callers
    // made in the meantime.
    return persist_desktop_reminders(data, store);
}

}  // namespace

Result<> schedule_desktop_task_reminder(const DataDirectory& data, const DesktopReminderScheduler& store,
                                        const Clock& clock, const DesktopTaskReminderPayload& payload) {
    // A trigger equal to the current clock reading is refused as well.
    if (payload.trigger_at <= clock()) return fail(desktop_reminder_time_in_past);
    return store_and_persist(data, store, {payload.id, payload.title, payload.body, payload.trigger_at, false});
}

Result<> schedule_desktop_daily_reminder(const DataDirectory& data, const DesktopReminderScheduler& store,
                                         const DesktopDailyReminderPayload& payload) {
    return store_and_persist(data, store, {payload.id, payload.title, payload.body, payload.next_trigger_at, true});
}

Result<> cancel_desktop_reminder(const DataDirectory& data, const DesktopReminderScheduler& store,
                                 const std::string& reminder_id) {
    auto removed = store.with_reminders([&](DesktopReminderMap& reminders) { reminders.erase(reminder_id); });
    if (!removed) return removed;
    return persist_desktop_reminders(data, store);
}

}  // namespace tarvenol
