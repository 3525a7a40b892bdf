#pragma once
// The page's three reminder commands. Each changes the store, then rewrites the file; a failed
// write is reported but the change stays, so the reminder still fires and the next write keeps it.
#include <string>

#include "reminders/desktop_reminder.hpp"
#include "reminders/desktop_reminder_scheduler.hpp"
#include "support/clock.hpp"
#include "support/data_directory.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr char desktop_reminder_time_in_past[] = "desktop_reminder_time_in_past";

// A one-time reminder; refused with "desktop_reminder_time_in_past" unless it lies after now.
Result<> schedule_desktop_task_reminder(const DataDirectory& data, const DesktopReminderScheduler& store,
                                        const Clock& clock, const DesktopTaskReminderPayload& payload);

// A daily reminder, first due at `next_trigger_at` whatever the clock says: a past time is moved
// forward by the next scheduler pass.
Result<> schedule_desktop_daily_reminder(const DataDirectory& data, const DesktopReminderScheduler& store,
                                         const DesktopDailyReminderPayload& payload);

// An unknown id is not an error, and the file is rewritten all the same.
Result<> cancel_desktop_reminder(const DataDirectory& data, const DesktopReminderScheduler& store,
                                 const std::string& reminder_id);

}  // namespace tarvenol
