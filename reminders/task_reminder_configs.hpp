#pragma once
// The page's per-task reminder settings, kept in desktop_task_reminder_configs.json. The program
// stores and returns them; it never acts on them.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/data_directory.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr char desktop_task_reminder_configs_file_name[] = "desktop_task_reminder_configs.json";
inline constexpr std::int64_t max_minutes_before = 720;

struct DesktopTaskReminderConfig {
    std::string task_id;
    bool enabled = false;
    std::string mode;  // opaque to the program
    std::int64_t minutes_before = 0;
    std::optional<std::string> time_at;  // opaque to the program

    friend bool operator==(const DesktopTaskReminderConfig&, const DesktopTaskReminderConfig&) = default;
};

inline constexpr json::Field<DesktopTaskReminderConfig> desktop_task_reminder_config_fields[] = {
    {"taskId", &DesktopTaskReminderConfig::task_id},
    {"enabled", &DesktopTaskReminderConfig::enabled},
    {"mode", &DesktopTaskReminderConfig::mode},
    {"minutesBefore", &DesktopTaskReminderConfig::minutes_before},
    {"timeAt", &DesktopTaskReminderConfig::time_at},
};
inline constexpr json::RecordSchema<DesktopTaskReminderConfig> desktop_task_reminder_config_schema{
    "DesktopTaskReminderConfig", desktop_task_reminder_config_fields};

// The save command's argument: the same fields, before clamping.
struct DesktopTaskReminderConfigPayload {
    std::string task_id;
    bool enabled = false;
    std::string mode;
    std::int64_t minutes_before = 0;
    std::optional<std::string> time_at;

    friend bool operator==(const DesktopTaskReminderConfigPayload&, const DesktopTaskReminderConfigPayload&) = default;
};

inline constexpr json::Field<DesktopTaskReminderConfigPayload> desktop_task_reminder_config_payload_fields[] = {
    {"taskId", &DesktopTaskReminderConfigPayload::task_id},
    {"enabled", &DesktopTaskReminderConfigPayload::enabled},
    {"mode", &DesktopTaskReminderConfigPayload::mode},
    {"minutesBefore", &DesktopTaskReminderConfigPayload::minutes_before},
    {"timeAt", &DesktopTaskReminderConfigPayload::time_at},
};
inline constexpr json::RecordSchema<DesktopTaskReminderConfigPayload> desktop_task_reminder_config_payload_schema{
    "DesktopTaskReminderConfigPayload", desktop_task_reminder_config_payload_fields};

// Keyed by the file's member name, which is what lookups match (the program writes it equal to taskId).
using DesktopTaskReminderConfigMap = std::map<std::string, DesktopTaskReminderConfig>;

Result<std::filesystem::path> desktop_task_reminder_configs_file_path(const DataDirectory& directory);

// A missing file reads as no settings; a damaged one fails with the reader's placed error text.
Result<DesktopTaskReminderConfigMap> read_desktop_task_reminder_configs(const DataDirectory& directory);
Result<> write_desktop_task_reminder_configs(const DataDirectory& directory, const DesktopTaskReminderConfigMap& configs);

Result<std::optional<DesktopTaskReminderConfig>> get_desktop_task_reminder_config(const DataDirectory& directory,
                                                                                 const std::string& task_id);
// Replaces the task's settings entirely, with minutesBefore clamped to 0..720. A file that cannot
// be read is left as it is.
Result<> save_desktop_task_reminder_config(const DataDirectory& directory,
                                           const DesktopTaskReminderConfigPayload& payload);
// Writes the file only when the task had settings.
Result<> remove_desktop_task_reminder_config(const DataDirectory& directory, const std::string& task_id);

}  // namespace tarvenol
