#include "reminders/reminder_file.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>

#include "support/data_file.hpp"
#include "support/io_error.hpp"
#include "support/json.hpp"
#include "support/utf8.hpp"

namespace tarvenol {
namespace {

// Where inside the file a record's decoding fault lies: the field's value when one is to blame,
// otherwise the end of the record (where a reader notices a missing field).
std::vector<json::PathStep> fault_path(std::size_t index, const json::OrderedValue& element,
                                       const json::DecodeFault& fault) {
    std::vector<json::PathStep> path{index};
    if (fault.place != json::DecodeFault::Place::Field) return path;
    if (!element.is_array()) {
        path.emplace_back(fault.key);
        return path;
    }
    for (std::size_t field = 0; field < desktop_reminder_schema.fields.size(); ++field) {
        if (desktop_reminder_schema.fields[field].key == fault.key) {
            path.emplace_back(field);
            break;
        }
    }
    return path;
}

// The file's records, std::nullopt when there is no file, or why it cannot be used.
Result<std::optional<std::vector<DesktopReminder>>> load_reminders_file(const std::filesystem::path& path) {
    auto text = read_text_file(path);
    if (!text) return fail(text.error());
    if (!*text) return std::optional<std::vector<DesktopReminder>>{};
    auto reminders = decode_desktop_reminders(**text);
    if (!reminders) return fail(reminders.error());
    return std::optional<std::vector<DesktopReminder>>(std::move(*reminders));
}

Result<> insert_reminders(const DesktopReminderScheduler& store, std::vector<DesktopReminder> reminders) {
    return store.with_reminders([&](DesktopReminderMap& map) {
        for (auto& reminder : reminders) {
            std::string id = reminder.id;
            map.insert_or_assign(std::move(id), std::move(reminder));
        }
    });
}

std::string utc_stamp(std::int64_t millis) {
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Renames without ever replacing what is already at `to`. EEXIST means the name is taken.
int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(__APPLE__)
    if (::renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0) return 0;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
#endif
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot refuse by itself; nothing else renames into this directory at startup.
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ignored))) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

Result<std::filesystem::path> keep_damaged_file(const std::filesystem::path& path, std::int64_t now) {
    const std::string base = "desktop_reminders.damaged-" + utc_stamp(now);
    for (unsigned attempt = 1;; ++attempt) {
        auto aside = path.parent_path() / (base + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".json");
        int error = rename_without_replacing(path, aside);
        if (error == 0) return aside;
        if (error != EEXIST) return fail(io_error_text(error));
    }
}

// The JSON writer's own string form (quotation mark, backslash and control characters escaped,
// everything else plain UTF-8), written straight into the buffer. Invalid UTF-8 is left to the
// writer so its message is the one returned.
Result<> append_json_string(std::string& out, std::string_view text) {
    if (!is_valid_utf8(text)) {
        auto written = json::write_compact(json::Value(text));
        if (!written) return fail(written.error());
        out += *written;
        return {};
    }
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        out.append(text, plain_from, i - plain_from);
        plain_from = i + 1;
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    out.append(text, plain_from);
    out += '"';
    return {};
}

}  // namespace

Result<std::filesystem::path> desktop_reminders_file_path(const DataDirectory& data) {
    return data.resolve(desktop_reminders_file_name);
}

Result<std::string> encode_desktop_reminders(const std::vector<DesktopReminder>& reminders) {
    // Streamed record by record instead of through a document: a large store would otherwise be
    // copied into a tree first, which costs several times the file write itself.
    // Keys, punctuation and the widest number take 85 bytes a record; only escapes grow past this.
    std::size_t expected_size = 2;
    for (const auto& reminder : reminders)
        expected_size += 85 + reminder.id.size() + reminder.title.size() + reminder.body.size();
    std::string out;
    out.reserve(expected_size);
    out += '[';
    for (const auto& reminder : reminders) {
        if (out.size() > 1) out += ',';
        out += R"({"id":)";
        if (auto added = append_json_string(out, reminder.id); !added) return fail(added.error());
        out += R"(,"title":)";
        if (auto added = append_json_string(out, reminder.title); !added) return fail(added.error());
        out += R"(,"body":)";
        if (auto added = append_json_string(out, reminder.body); !added) return fail(added.error());
        out += R"(,"triggerAt":)";
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, reminder.trigger_at).ptr);
        out += reminder.repeats_daily ? R"(,"repeatsDaily":true})" : R"(,"repeatsDaily":false})";
    }
    out += ']';
    return out;
}

Result<std::vector<DesktopReminder>> decode_desktop_reminders(std::string_view text) {
    // Document order, so the first fault reported is the first one in the file.
    auto document = json::parse_ordered(text);
    if (!document) return fail(document.error());
    if (!document->is_array())
        return fail("invalid type: " + json::describe(*document) + ", expected a sequence" +
                    json::position_suffix(text, {}));
    std::vector<DesktopReminder> reminders;
    reminders.reserve(document->size());
    for (std::size_t index = 0; index < document->size(); ++index) {
        const auto& element = (*document)[index];
        auto reminder = json::decode_record(element, desktop_reminder_schema);
        if (!reminder)
            return fail(reminder.error().message +
                        json::position_suffix(text, fault_path(index, element, reminder.error())));
        reminders.push_back(std::move(*reminder));
    }
    return reminders;
}

Result<> persist_desktop_reminders(const DataDirectory& data, const DesktopReminderScheduler& store) {
    auto snapshot = store.snapshot();
    if (!snapshot) return fail(snapshot.error());
    auto bytes = encode_desktop_reminders(snapshot->reminders);
    if (!bytes) return fail(bytes.error());
    auto path = desktop_reminders_file_path(data);
    if (!path) return fail(path.error());
    return store.write_in_snapshot_order(snapshot->sequence, [&] { return replace_file_atomically(*path, *bytes); });
}

Result<> restore_desktop_reminders(const DataDirectory& data, const DesktopReminderScheduler& store) {
    auto path = desktop_reminders_file_path(data);
    if (!path) return fail(path.error());
    auto loaded = load_reminders_file(*path);
    if (!loaded) return fail(loaded.error());
    if (!*loaded) return {};
    return insert_reminders(store, std::move(**loaded));
}

Result<> restore_desktop_reminders_at_startup(const DataDirectory& data, const DesktopReminderScheduler& store,
                                              const Clock& clock) {
    auto path = desktop_reminders_file_path(data);
    if (!path) return fail(path.error());
    auto loaded = load_reminders_file(*path);
    if (!loaded) {
        auto kept = keep_damaged_file(*path, clock());
        if (!kept) return fail(loaded.error() + "; the damaged file could not be moved aside: " + kept.error());
        return fail(loaded.error());
    }
    if (!*loaded) return {};
    return insert_reminders(store, std::move(**loaded));
}

}  // namespace tarvenol
