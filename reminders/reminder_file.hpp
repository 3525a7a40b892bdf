#pragma once
// desktop_reminders.json: the pending reminders kept across runs, rewritten whole after every
// change and read back once at startup.
#include <filesystem>
#include <string>
#include <vector>

#include "reminders/desktop_reminder.hpp"
#include "reminders/desktop_reminder_scheduler.hpp"
#include "support/clock.hpp"
#include "support/data_directory.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr char desktop_reminders_file_name[] = "desktop_reminders.json";

// Creates the data directory on every call, also when the caller only reads.
Result<std::filesystem::path> desktop_reminders_file_path(const DataDirectory& data);

// Writes the whole store, replacing the file atomically. The map lock is held only while the
// records are copied; of two overlapping writes the later snapshot always ends up in the file.
Result<> persist_desktop_reminders(const DataDirectory& data, const DesktopReminderScheduler& store);

// Loads the file into the store, later records replacing earlier ones with the same id. A missing
// file is success; a file that cannot be read or decoded leaves the store unchanged and returns
// the reason, placed " at line L column C" when it lies inside the file.
Result<> restore_desktop_reminders(const DataDirectory& data, const DesktopReminderScheduler& store);

// Restoring as startup does it: a file that cannot be read or decoded is moved aside in the same
// directory as "desktop_reminders.damaged-<UTC time>[-<n>].json", never over an earlier one, so
// the next write starts a fresh file and the old data stays on disk. The store then stays empty
// and the reason is returned for whoever cares.
Result<> restore_desktop_reminders_at_startup(const DataDirectory& data, const DesktopReminderScheduler& store,
                                              const Clock& clock = system_clock());

// The exact bytes persist writes for these records: a compact array in the given order.
Result<std::string> encode_desktop_reminders(const std::vector<DesktopReminder>& reminders);

// The records of a file's text in file order, or the placed reader error.
Result<std::vector<DesktopReminder>> decode_desktop_reminders(std::string_view text);

}  // namespace tarvenol
