/*
 * Reads and writes the per-task reminder settings as a single JSON object whose member names are
 * task ids. Every query or change reads the whole file through read_desktop_task_reminder_configs,
 * alters the map in memory and rewrites the whole file with write_desktop_task_reminder_configs.
 * Decode faults are reported with a position inside the file's text, built by placed_fault.
 */
#include "reminders/task_reminder_configs.hpp"

#include <algorithm>

#include "support/data_file.hpp"

namespace tarvenol {
namespace {

// A fault inside one task's settings is placed in the file: at the offending value, or at the end
// of the task's object when the record as a whole is wrong.
std::string placed_fault(std::string_view text, const std::string& task_id, const json::DecodeFault& fault) {
    // The path starts at the task's member. A field fault adds the key, so a bad "mode" in task
    // "a" is placed at {"a", "mode"}, while a record-level fault stays at {"a"}.
    std::vector<json::PathStep> path{task_id};
    if (fault.place == json::DecodeFault::Place::Field) path.emplace_back(fault.key);
    return fault.message + json::position_suffix(text, path);
}

Result<DesktopTaskReminderConfigMap> parse_configs(std::string_view text) {
    auto document = json::parse_ordered(text);
    if (!document) return fail(document.error());
    // A top-level value other than an object fails, placed by the empty path at the document
    // itself.
    if (!document->is_object())
        return fail("invalid type: " + json::describe(*document) + ", expected a map" +
                    json::position_suffix(text, {}));
    DesktopTaskReminderConfigMap configs;
    // The first task that fails to decode aborts the whole read, so no partial map is returned.
    // Should a key appear twice, insert_or_assign keeps the later record.
    for (const auto& [task_id, value] : document->items()) {
        auto config = json::decode_record(value, desktop_task_reminder_config_schema);
        if (!config) return fail(placed_fault(text, task_id, config.error()));
        configs.insert_or_assign(task_id, std::move(*config));
    }
    return configs;
}

}  // namespace

Result<std::filesystem::path> desktop_task_reminder_configs_file_path(const DataDirectory& directory) {
    return directory.resolve(desktop_task_reminder_configs_file_name);
}

Result<DesktopTaskReminderConfigMap> read_desktop_task_reminder_configs(const DataDirectory& directory) {
    auto path = desktop_task_reminder_configs_file_path(directory);
    if (!path) return fail(path.error());
    auto content = read_text_file(*path);
    if (!content) return fail(content.error());
    // An outer value with no text means no file, which reads as an empty map rather than an error.
    if (!*content) return DesktopTaskReminderConfigMap{};
    return parse_configs(**content);
}

Result<> write_desktop_task_reminder_configs(const DataDirectory& directory, const DesktopTaskReminderConfigMap& configs) {
    // Members are written in the std::map's sorted key order, and the text is encoded before the
    // path is resolved.
    json::OrderedValue document = json::OrderedValue::object();
    for (const auto& [task_id, config] : configs)
        document[task_id] = json::encode_record(config, desktop_task_reminder_config_schema);
    auto text = json::write_compact(document);
    if (!text) return fail(text.error());
    auto path = desktop_task_reminder_configs_file_path(directory);
    if (!path) return fail(path.error());
    return replace_file_atomically(*path, *text);
}

Result<std::optional<DesktopTaskReminderConfig>> get_desktop_task_reminder_config(const DataDirectory& directory,
                                                                                 const std::string& task_id) {
    // Each lookup rereads and decodes the entire file, and a damaged file fails the lookup too.
    auto configs = read_desktop_task_reminder_configs(directory);
    if (!configs) return fail(configs.error());
    auto found = configs->find(task_id);
    if (found == configs->end()) return std::optional<DesktopTaskReminderConfig>{};
    return std::optional<DesktopTaskReminderConfig>(found->second);
}

Result<> save_desktop_task_reminder_config(const DataDirectory& directory,
                                           const DesktopTaskReminderConfigPayload& payload) {
    // A read failure returns here, before any write, which is why a damaged file stays untouched.
    auto configs = read_desktop_task_reminder_configs(directory);
    if (!configs) return fail(configs.error());
    (*configs)[payload.task_id] = DesktopTaskReminderConfig{
        .task_id = payload.task_id,
        .enabled = payload.enabled,
        .mode = payload.mode,
        .minutes_before = std::clamp<std::int64_t>(payload.minutes_before, 0, max_minutes_before),
        .time_at = payload.time_at,
    };
    return write_desktop_task_reminder_configs(directory, *configs);
}

Result<> remove_desktop_task_reminder_config(const DataDirectory& directory, const std::string& task_id) {
    auto configs = read_desktop_task_reminder_configs(directory);
    if (!configs) return fail(configs.error());
    // When the key was absent, erase returns 0 and the file is not rewritten.
    if (configs->erase(task_id) == 0) return {};
    return write_desktop_task_reminder_configs(directory, *configs);
}

}  // namespace tarvenol
