#pragma once
// The background pass that fires due reminders as system notifications, and the thread that runs
// it every few seconds for the life of the process.
#include <chrono>
#include <cstdint>
#include <vector>

#include "reminders/desktop_reminder.hpp"
#include "reminders/desktop_reminder_scheduler.hpp"
#include "shell/platform_services.hpp"
#include "support/clock.hpp"
#include "support/data_directory.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr std::chrono::seconds desktop_reminder_pass_interval{5};
// A due reminder is shown only when it is at most this late; older ones are dropped or moved silently.
inline constexpr std::int64_t desktop_reminder_grace_millis = 20'000;
inline constexpr std::int64_t desktop_reminder_day_millis = 86'400'000;

// The first trigger of a daily reminder after `now`: whole days later, at least one.
std::int64_t next_daily_trigger(std::int64_t trigger_at, std::int64_t now);

// One pass: reads the clock once, brings the store up to date under its lock, writes the file
// once if anything changed, and only then posts the notifications. Failures are ignored: the
// store is already current and a later write carries it to the file.
void process_desktop_reminders(const DataDirectory& data, const DesktopReminderScheduler& store, const Clock& clock,
                               Notifier& notifier);

// Starts the detached scheduler thread: a pass at once, then another each interval after the end
// of the previous one, until the process ends. The notifier must outlive the process.
// Fails with "failed to spawn thread: <reason>" when no thread can be created.
Result<> start_desktop_reminder_scheduler(DataDirectory data, DesktopReminderScheduler store, Clock clock,
                                          Notifier& notifier);

}  // namespace tarvenol
