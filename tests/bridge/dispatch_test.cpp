/*
 * Exercises the command dispatcher directly, with no access check. The fixture owns a temporary
 * data directory, a recording notifier and launcher, an in-memory credential store, and a clock
 * frozen at a fixed millisecond time. Each call turns the argument text into either a JSON value
 * or a three-byte body, runs dispatch_command, and renders the outcome as compact JSON or as
 * "rejected: " plus the error. That lets a whole session be written as a table of expected
 * strings. Afterwards the test inspects the scheduler's map, the JSON files written to the data
 * directory, and what the notifier and launcher recorded.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/command_table.hpp"
#include "bridge/dispatch.hpp"
#include "build_settings.hpp"
#include "services/desktop_update_url.hpp"
#include "shell/headless/recording_services.hpp"
#include "test_directory.hpp"

namespace tarvenol {
namespace {

// The current time in milliseconds for every call. Reminder times are judged against it, so
// 1700000060000 is one minute ahead and 1699999999999 is one millisecond behind.
constexpr std::int64_t now = 1'700'000'000'000;
constexpr char bytes_body[] = "<bytes>";  // stands for a raw byte body in place of the argument object

struct Call {
    std::string command;
    std::string args;   // JSON text, or bytes_body
    std::string reply;  // the fulfilled value as compact JSON, or "rejected: <text>"
};

class DispatchTest : public ::testing::Test {
protected:
    std::string call(const std::string& command, const std::string& args) {
        // The parse result is dereferenced unchecked, so every args text in the tables must be
        // valid JSON or equal bytes_body.
        CommandArguments arguments = args == bytes_body ? CommandArguments(std::vector<std::uint8_t>{1, 2, 3})
                                                        : CommandArguments(*json::parse(args));
        auto result = dispatch_command(command, arguments, m_context);
        return result ? *json::write_compact(*result) : "rejected: " + result.error();
    }
    // Reads a data file byte for byte, so tests compare the stored text exactly, formatting
    // included.
    std::string file(const char* name) const {
        std::ifstream in(m_root.path() / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TestDirectory m_root;
    DataDirectory m_data{m_root.path()};
    RecordingNotifier m_notifier;
    InMemoryCredentialStore m_credentials;
    RecordingLauncher m_launcher;
    // Members are built in declaration order, so the context, which is built from the directory,
    // notifier, credentials and launcher, must stay declared after them.
    CommandContext m_context{m_data, DesktopReminderScheduler(), [] { return now; }, m_notifier, m_credentials, m_launcher};
};

// Both the order of the commands and the order of each command's argument keys are fixed; a
// command taking no arguments contributes just its name.
TEST_F(DispatchTest, TableHoldsTheTwelveCommandsWithTheirArgumentKeysInOrder) {
    std::vector<std::string> rows;
    for (const CommandSpec& command : command_table()) {
        std::string row(command.name);
        for (auto key : command.argument_keys) row += " " + std::string(key);
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "get_desktop_app_info",
                        "set_secure_auth_token token",
                        "get_secure_auth_token",
                        "delete_secure_auth_token",
                        "schedule_desktop_task_reminder payload",
                        "schedule_desktop_daily_reminder payload",
                        "cancel_desktop_reminder reminderId",
                        "get_desktop_task_reminder_config taskId",
                        "save_desktop_task_reminder_config payload",
                        "remove_desktop_task_reminder_config taskId",
                        "show_desktop_notification title body",
                        "open_desktop_update_url url",
                    }));
}

// One session of calls in order: later rows see what earlier ones stored.
TEST_F(DispatchTest, AnswersEveryCallWithTheExactResultOrRejection) {
    const std::string site = build::site_domain;
    // Shared fields of a valid task reminder, spliced into payloads that differ only in triggerAt
    // and extra keys.
    const std::string task = R"("id":"r1","title":"آب","body":"بنوش")";
    // The table yields these worked traces. A minutesBefore of -1 is stored as 0 and a missing
    // timeAt as null, while 900 is stored as 720. An integral float such as 1700000060000.0 is
    // still refused as not an i64, and 9223372036854775808 is one past the largest i64. The
    // rejected save for b leaves its earlier record intact. The empty token reads back as ""
    // rather than null until it is deleted.
    const Call calls[] = {
        {"get_desktop_app_info", "{}", R"({"platform":"linux","version":"0.1.2"})"},
        // Commands without arguments never look at the body.
        {"get_desktop_app_info", bytes_body, R"({"platform":"linux","version":"0.1.2"})"},
        {"get_desktop_app_info", "[1]", R"({"platform":"linux","version":"0.1.2"})"},
        {"Get_desktop_app_info", "{}", "rejected: Command Get_desktop_app_info not found"},
        {"no_such_command", "{}", "rejected: Command no_such_command not found"},

        {"cancel_desktop_reminder", "{}",
         "rejected: invalid args `reminderId` for command `cancel_desktop_reminder`: command cancel_desktop_reminder "
         "missing required key reminderId"},
        {"cancel_desktop_reminder", bytes_body,
         "rejected: invalid args `reminderId` for command `cancel_desktop_reminder`: command cancel_desktop_reminder "
         "expected a value for key reminderId but the IPC call used a bytes payload"},
        {"cancel_desktop_reminder", R"({"reminderId":5})",
         "rejected: invalid args `reminderId` for command `cancel_desktop_reminder`: invalid type: integer `5`, "
         "expected a string"},
        {"cancel_desktop_reminder", R"({"reminderId":null})",
         "rejected: invalid args `reminderId` for command `cancel_desktop_reminder`: invalid type: null, expected a "
         "string"},
        // Arguments that are not an object hold no keys.
        {"cancel_desktop_reminder", R"(["r1"])",
         "rejected: invalid args `reminderId` for command `cancel_desktop_reminder`: command cancel_desktop_reminder "
         "missing required key reminderId"},

        {"schedule_desktop_task_reminder", R"({"payload":{"id":"r1","body":"b","triggerAt":1700000060000}})",
         "rejected: invalid args `payload` for command `schedule_desktop_task_reminder`: missing field `title`"},
        // Present entries are decoded in byte order of their keys before missing fields are looked for.
        {"schedule_desktop_task_reminder", R"({"payload":{"title":5,"body":6}})",
         "rejected: invalid args `payload` for command `schedule_desktop_task_reminder`: invalid type: integer `6`, "
         "expected a string"},
        {"schedule_desktop_task_reminder", R"({"payload":{"triggerAt":"soon"}})",
         "rejected: invalid args `payload` for command `schedule_desktop_task_reminder`: invalid type: string "
         "\"soon\", expected i64"},
        {"schedule_desktop_task_reminder", "{\"payload\":{" + task + ",\"triggerAt\":1.70000006e12}}",
         "rejected: invalid args `payload` for command `schedule_desktop_task_reminder`: invalid type: floating "
         "point `1700000060000.0`, expected i64"},
        {"schedule_desktop_task_reminder", "{\"payload\":{" + task + ",\"triggerAt\":1700000060000.0}}",
         "rejected: invalid args `payload` for command `schedule_desktop_task_reminder`: invalid type: floating "
         "point `1700000060000.0`, expected i64"},
        {"schedule_desktop_task_reminder", "{\"payload\":{" + task + ",\"triggerAt\":9223372036854775808}}",
         "rejected: invalid args `payload` for command `schedule_desktop_task_reminder`: invalid value: integer "
         "`9223372036854775808`, expected i64"},
        {"schedule_desktop_task_reminder", R"({"payload":"r1"})",
         "rejected: invalid args `payload` for command `schedule_desktop_task_reminder`: invalid type: string "
         "\"r1\", expected struct DesktopTaskReminderPayload"},
        {"schedule_desktop_task_reminder", R"({"payload":["r1","t"]})",
         "rejected: invalid args `payload` for command `schedule_desktop_task_reminder`: invalid length 2, expected "
         "struct DesktopTaskReminderPayload with 4 elements"},
        {"schedule_desktop_task_reminder", "{\"payload\":{" + task + ",\"triggerAt\":1699999999999}}",
         "rejected: desktop_reminder_time_in_past"},
        // Unknown keys, inside the payload and beside it, change nothing.
        {"schedule_desktop_task_reminder",
         "{\"payload\":{" + task + ",\"triggerAt\":1700000060000,\"repeat\":true},\"extra\":1}", "null"},
        {"schedule_desktop_daily_reminder", R"({"payload":["d1","t","b",1700000070000]})", "null"},
        {"cancel_desktop_reminder", R"({"reminderId":"d1"})", "null"},

        {"get_desktop_task_reminder_config", R"({"taskId":"a"})", "null"},
        {"save_desktop_task_reminder_config",
         R"({"payload":{"taskId":"a","enabled":true,"mode":"m","minutesBefore":900,"timeAt":"08:00"}})", "null"},
        {"save_desktop_task_reminder_config",
         R"({"payload":{"taskId":"a","enabled":true,"mode":"m","minutesBefore":-1}})", "null"},
        {"get_desktop_task_reminder_config", R"({"taskId":"a"})",
         R"({"taskId":"a","enabled":true,"mode":"m","minutesBefore":0,"timeAt":null})"},
        {"save_desktop_task_reminder_config",
         R"({"payload":{"taskId":"b","enabled":false,"mode":"","minutesBefore":900,"timeAt":null}})", "null"},
        {"get_desktop_task_reminder_config", R"({"taskId":"b"})",
         R"({"taskId":"b","enabled":false,"mode":"","minutesBefore":720,"timeAt":null})"},
        {"save_desktop_task_reminder_config",
         R"({"payload":{"taskId":"b","enabled":false,"mode":"","minutesBefore":1,"timeAt":8}})",
         "rejected: invalid args `payload` for command `save_desktop_task_reminder_config`: invalid type: integer "
         "`8`, expected a string"},
        {"remove_desktop_task_reminder_config", R"({"taskId":"a"})", "null"},

        {"show_desktop_notification", "{}",
         "rejected: invalid args `title` for command `show_desktop_notification`: command show_desktop_notification "
         "missing required key title"},
        {"show_desktop_notification", R"({"title":"t"})",
         "rejected: invalid args `body` for command `show_desktop_notification`: command show_desktop_notification "
         "missing required key body"},
        {"show_desktop_notification", R"({"title":"","body":""})", "null"},

        {"open_desktop_update_url", "{\"url\":\"http://" + site + "/\"}", "rejected: desktop_update_url_is_not_trusted"},
        {"open_desktop_update_url", "{\"url\":\"https://downloads." + site + "/?v=2#x\"}", "null"},

        {"set_secure_auth_token", bytes_body,
         "rejected: invalid args `token` for command `set_secure_auth_token`: command set_secure_auth_token expected "
         "a value for key token but the IPC call used a bytes payload"},
        {"get_secure_auth_token", bytes_body, "null"},
        {"set_secure_auth_token", R"({"token":""})", "null"},
        {"get_secure_auth_token", "{}", R"("")"},
        {"delete_secure_auth_token", "{}", "null"},
        {"get_secure_auth_token", "{}", "null"},
    };
    // Each mismatch is reported with its command and arguments, since many rows share a command
    // name.
    for (const Call& c : calls) EXPECT_EQ(call(c.command, c.args), c.reply) << c.command << " " << c.args;

    // Rejected calls ran nothing: only the accepted ones left traces.
    auto ids = m_context.reminders.with_reminders([](const DesktopReminderMap& map) {
        std::vector<std::string> ids;
        for (const auto& [id, reminder] : map) ids.push_back(id);
        return ids;
    });
    // d1 was scheduled and then cancelled, and the rejected r1 schedules stored nothing, so the
    // accepted r1 is the only id left.
    EXPECT_EQ(*ids, std::vector<std::string>{"r1"});
    // The unknown repeat and extra keys are not stored, and a task reminder is written with
    // repeatsDaily false.
    EXPECT_EQ(file("desktop_reminders.json"),
              R"([{"id":"r1","title":"آب","body":"بنوش","triggerAt":1700000060000,"repeatsDaily":false}])");
    // a was removed; b keeps the 720 from its accepted save, untouched by the rejected save with
    // timeAt 8.
    EXPECT_EQ(file("desktop_task_reminder_configs.json"),
              R"({"b":{"taskId":"b","enabled":false,"mode":"","minutesBefore":720,"timeAt":null}})");
    // Only the one complete notification was posted; the calls missing title or body reached no
    // notifier.
    EXPECT_EQ(m_notifier.posted(), (std::vector<PostedNotification>{{"", ""}}));
    // Only the https address on the downloads subdomain was launched, handed to the browser opener
    // with its query and fragment as sent; the http address never reached the launcher.
    EXPECT_EQ(m_launcher.launched(), (std::vector<std::vector<std::string>>{
                                         {browser_opener_program, "https://downloads." + site + "/?v=2#x"}}));
}

TEST_F(DispatchTest, PassesOperationFailuresThroughAndTurnsExceptionsIntoRejections) {
    // An ordinary failure returned by the notifier becomes the rejection text as it is, with
    // nothing prefixed.
    m_notifier.fail_with("notification service unavailable");
    EXPECT_EQ(call("show_desktop_notification", R"({"title":"t","body":"b"})"),
              "rejected: notification service unavailable");

    class ThrowingNotifier final : public Notifier {
        Result<> show_notification(std::string_view, std::string_view) override {
            throw std::runtime_error("notifier crashed");
        }
    } throwing;
    // Same data directory, clock and other services, but with a notifier that throws instead of
    // returning a failure.
    CommandContext context{m_data, DesktopReminderScheduler(), [] { return now; }, throwing, m_credentials, m_launcher};
    auto result = dispatch_command("show_desktop_notification", *json::parse(R"({"title":"t","body":"b"})"), context);
    // Yields "fulfilled" if the call wrongly succeeds, so the comparison fails; otherwise the
    // exception's message must be the whole rejection.
    EXPECT_EQ(result ? "fulfilled" : result.error(), "notifier crashed");
}

}  // namespace
}  // namespace tarvenol
