/*
 * Builds the static table of page commands. Each entry pairs a name and its argument keys with an
 * adapter lambda. make_command reads the lambda's parameter types, decodes each key into them in
 * order through decode_argument, calls the operation with the context, and turns its outcome into
 * the JSON the page receives. The ArgumentRecord specialisations supply the field tables for
 * record arguments. The table is built once on first use and searched by name.
 */
#include "bridge/command_table.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>

#include "reminders/reminder_commands.hpp"
#include "reminders/task_reminder_configs.hpp"
#include "services/auth_token_store.hpp"
#include "services/desktop_app_info.hpp"
#include "services/desktop_update_url.hpp"
#include "services/system_notification.hpp"

namespace tarvenol {

// Without a specialisation here, decode_argument cannot find a payload type's field table and the
// code does not compile.
template <>
struct ArgumentRecord<DesktopTaskReminderPayload> {
    static constexpr const auto& schema = desktop_task_reminder_payload_schema;
};
template <>
struct ArgumentRecord<DesktopDailyReminderPayload> {
    static constexpr const auto& schema = desktop_daily_reminder_payload_schema;
};
template <>
struct ArgumentRecord<DesktopTaskReminderConfigPayload> {
    static constexpr const auto& schema = desktop_task_reminder_config_payload_schema;
};

namespace {

// What an operation returns, as the JSON the page receives.
json::OrderedValue to_json(const std::string& text) { return text; }
json::OrderedValue to_json(const DesktopAppInfo& info) { return json::encode_record(info, desktop_app_info_schema); }
json::OrderedValue to_json(const DesktopTaskReminderConfig& config) {
    return json::encode_record(config, desktop_task_reminder_config_schema);
}
template <class T>
json::OrderedValue to_json(const std::optional<T>& value) {
    // An absent optional becomes JSON null; for example, a task with no stored config answers
    // null.
    return value ? to_json(*value) : json::OrderedValue(nullptr);
}

template <class T>
Result<json::OrderedValue> to_command_result(const Result<T>& result) {
    // Errors pass through with their text unchanged.
    if (!result) return fail(result.error());
    // Operations with no result value answer the page with null.
    if constexpr (std::is_void_v<T>) return json::OrderedValue(nullptr);
    else return to_json(*result);
}
// get_desktop_app_info returns plain info rather than a Result, so this overload wraps it directly
// and cannot fail.
Result<json::OrderedValue> to_command_result(const DesktopAppInfo& info) { return to_json(info); }

template <class T>
bool decode_into(const CommandArguments& arguments, std::string_view command, std::string_view key, T& value,
                 std::string& fault) {
    // On failure the rejection text moves into `fault`, and `value` is left as it was.
    auto decoded = decode_argument<T>(arguments, command, key);
    if (!decoded) {
        fault = std::move(decoded.error());
        return false;
    }
    value = std::move(*decoded);
    return true;
}

// The argument types of an operation adapter, read from its signature.
template <class F>
struct AdapterArguments;
// Matches only a const call operator whose first parameter is CommandContext&; remove_cvref_t
// stores `const std::string&` parameters as plain std::string values in the tuple.
template <class C, class R, class... A>
struct AdapterArguments<R (C::*)(CommandContext&, A...) const> {
    using Values = std::tuple<std::remove_cvref_t<A>...>;
};

template <class Run, std::size_t... I>
CommandSpec make_command(std::string_view name, std::array<std::string_view, sizeof...(I)> keys, Run run,
                         std::index_sequence<I...>) {
    using Values = typename AdapterArguments<decltype(&Run::operator())>::Values;
    // Catches a key list whose length differs from the lambda's argument count at compile time.
    static_assert(std::tuple_size_v<Values> == sizeof...(I), "one key for each argument of the operation");
    // name and keys are captured as views of string literals, so they stay valid for the life of
    // the static table.
    auto decode_and_run = [name, keys, run](const CommandArguments& arguments,
                                            CommandContext& context) -> Result<json::OrderedValue> {
        // Default-constructed before decoding, so every argument type must be
        // default-constructible.
        Values values;
        std::string fault;
        // && stops at the first argument that fails; later ones are not looked at.
        if (!(decode_into(arguments, name, keys[I], std::get<I>(values), fault) && ...)) return fail(std::move(fault));
        // The decoded values pass as lvalues into the lambda's const-reference parameters.
        return to_command_result(run(context, std::get<I>(values)...));
    };
    return CommandSpec{name, {keys.begin(), keys.end()}, std::move(decode_and_run)};
}

// Taking the keys as an array of string_view lets N be deduced from a braced list such as
// {"title", "body"}.
template <std::size_t N, class Run>
CommandSpec command(std::string_view name, const std::string_view (&keys)[N], Run run) {
    std::array<std::string_view, N> ordered;
    std::ranges::copy(keys, ordered.begin());
    return make_command(name, ordered, std::move(run), std::make_index_sequence<N>{});
}

// The overload for commands with no arguments, such as get_desktop_app_info.
template <class Run>
CommandSpec command(std::string_view name, Run run) {
    return make_command(name, std::array<std::string_view, 0>{}, std::move(run), std::index_sequence<>{});
}

using Text = const std::string&;

// A function-local static, so it is built once on first use with initialisation safe across
// threads, and it lives until the process ends.
const std::vector<CommandSpec>& commands() {
    static const std::vector<CommandSpec> table = {
        command("get_desktop_app_info", [](CommandContext&) { return get_desktop_app_info(); }),
        command("set_secure_auth_token", {"token"},
                [](CommandContext& c, Text token) {
                    return set_secure_auth_token(c.data_directory, c.credential_store, token);
                }),
        command("get_secure_auth_token",
                [](CommandContext& c) { return get_secure_auth_token(c.data_directory, c.credential_store); }),
        command("delete_secure_auth_token",
                [](CommandContext& c) { return delete_secure_auth_token(c.data_directory, c.credential_store); }),
        command("schedule_desktop_task_reminder", {"payload"},
                [](CommandContext& c, const DesktopTaskReminderPayload& payload) {
                    return schedule_desktop_task_reminder(c.data_directory, c.reminders, c.clock, payload);
                }),
        command("schedule_desktop_daily_reminder", {"payload"},
                [](CommandContext& c, const DesktopDailyReminderPayload& payload) {
                    return schedule_desktop_daily_reminder(c.data_directory, c.reminders, payload);
                }),
        command("cancel_desktop_reminder", {"reminderId"},
                [](CommandContext& c, Text reminder_id) {
                    return cancel_desktop_reminder(c.data_directory, c.reminders, reminder_id);
                }),
        command("get_desktop_task_reminder_config", {"taskId"},
                [](CommandContext& c, Text task_id) {
                    return get_desktop_task_reminder_config(c.data_directory, task_id);
                }),
        command("save_desktop_task_reminder_config", {"payload"},
                [](CommandContext& c, const DesktopTaskReminderConfigPayload& payload) {
                    return save_desktop_task_reminder_config(c.data_directory, payload);
                }),
        command("remove_desktop_task_reminder_config", {"taskId"},
                [](CommandContext& c, Text task_id) {
                    return remove_desktop_task_reminder_config(c.data_directory, task_id);
                }),
        // No operation of its own: the page's notification goes the same way as a due reminder's.
        command("show_desktop_notification", {"title", "body"},
                [](CommandContext& c, Text title, Text body) { return show_system_notification(c.notifier, title, body); }),
        command("open_desktop_update_url", {"url"},
                [](CommandContext& c, Text url) { return open_desktop_update_url(c.launcher, url); }),
    };
    return table;
}

}  // namespace

std::span<const CommandSpec> command_table() { return commands(); }

const CommandSpec* find_command(std::string_view name) {
    const auto& table = commands();
    // A linear search over the twelve entries; if two entries shared a name, the first would win.
    auto found = std::ranges::find(table, name, &CommandSpec::name);
    // An unknown name gives nullptr; a found pointer stays valid because the table is static.
    return found == table.end() ? nullptr : &*found;
}

}  // namespace tarvenol
