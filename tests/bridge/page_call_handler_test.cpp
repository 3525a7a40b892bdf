/*
 * Runs calls through the page-call handler. It checks access for the calling window and page
 * origin before looking the command up in the dispatch table, and it returns a reply whose value
 * or rejection is JSON. The case table covers allowed and refused windows, a misspelled command,
 * the token commands, and a save followed by a read, all in one shared context.
 */
#include <string>

#include <gtest/gtest.h>

#include "bridge/page_call_handler.hpp"
#include "build_settings.hpp"
#include "config/access_rules.hpp"
#include "services/auth_token_store.hpp"
#include "shell/headless/recording_services.hpp"
#include "test_directory.hpp"

namespace tarvenol {
namespace {

TEST(PageCallHandler, ChecksAccessBeforeTheCommandTableAndRepliesOnceWithJson) {
    TestDirectory root;
    DataDirectory data(root.path());
    RecordingNotifier notifier;
    InMemoryCredentialStore credentials;
    RecordingLauncher launcher;
    CommandContext context{data, DesktopReminderScheduler(), [] { return std::int64_t{0}; }, notifier, credentials,
                           launcher};
    // Resolving the program's own rules is assumed to succeed, since the result is dereferenced
    // directly.
    const AccessTable access = *resolve_access_table(application_access_rules());
    const PageCallHandler handler = page_call_handler(context, access);
    // A token is stored first, so the final check can show that no refused token call read,
    // changed or removed it.
    ASSERT_TRUE(credentials.store_secret(auth_token_service, auth_token_account, "secret"));

    // A production page with a path and query, which the access check accepts; the splash page is
    // local and carries no URL.
    const PageOrigin production{PageOrigin::Kind::Remote, "https://" + std::string(build::production_host) + "/tasks?x=1"};
    const PageOrigin splash{PageOrigin::Kind::Local, ""};
    struct Case {
        std::string command;
        nlohmann::json args;
        std::string window;
        PageOrigin origin;
        std::string reply;  // compact JSON of the fulfilled value, or "rejected: " + the rejection as JSON
    };
    const Case cases[] = {
        {"get_desktop_app_info", {}, "main", production, R"({"platform":"linux","version":"0.1.2"})"},
        {"get_desktop_app_info", {}, "splash", splash, R"({"platform":"linux","version":"0.1.2"})"},
        {"get_desktop_app_info", {}, "other", production, R"(rejected: "Command get_desktop_app_info not allowed by ACL")"},
        // A misspelled name is refused by the access check, before the table could say it has no such command.
        {"get_desktop_app_inf", {}, "main", production, R"(rejected: "Command get_desktop_app_inf not allowed by ACL")"},
        // No permission names the token commands, so no page reaches the token store.
        {"get_secure_auth_token", {}, "main", production, R"(rejected: "Command get_secure_auth_token not allowed by ACL")"},
        {"set_secure_auth_token", {{"token", "x"}}, "main", production,
         R"(rejected: "Command set_secure_auth_token not allowed by ACL")"},
        {"save_desktop_task_reminder_config",
         {{"payload", {{"timeAt", nullptr}, {"taskId", "t"}, {"mode", "m"}, {"minutesBefore", 5}, {"enabled", true}}}},
         "main", production, "null"},
        // Records reach the page with their keys in field order.
        {"get_desktop_task_reminder_config", {{"taskId", "t"}}, "main", production,
         R"({"taskId":"t","enabled":true,"mode":"m","minutesBefore":5,"timeAt":null})"},
        {"cancel_desktop_reminder", {}, "main", production,
         R"(rejected: "invalid args `reminderId` for command `cancel_desktop_reminder`: command cancel_desktop_reminder missing required key reminderId")"},
    };
    // Cases run in order against one context, so the read after the save sees the stored record.
    for (const Case& c : cases) {
        const PageReply reply = handler(PageCall{c.command, c.args, c.window, c.window, c.origin});
        // Rejections are JSON values too, so a string error prints with its quotes.
        EXPECT_EQ(reply ? reply->dump() : "rejected: " + reply.error().dump(), c.reply) << c.command << " " << c.window;
    }
    // The stored token is unchanged because both token calls were refused before dispatch.
    EXPECT_EQ(credentials.secret(auth_token_service, auth_token_account), "secret");
}

}  // namespace
}  // namespace tarvenol
