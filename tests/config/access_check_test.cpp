/*
 * Tests the access table built from the program's rules, and the check that decides whether a
 * command may run for a window label, web-view label and page origin. resolve_access_table turns
 * permission references into per-command grant lists plus denials. check_access returns the
 * matching grants, or the refusal text "Command … not allowed by ACL". The case table pins down
 * origin matching, exact label and command matching, and which commands and shell operations the
 * program grants. Hand-built rules reach denials, glob labels, unchecked program commands and
 * reference errors.
 */
#include "config/access_check.hpp"

#include <gtest/gtest.h>

#include <set>

#include "build_settings.hpp"
#include "config/access_rules.hpp"
#include "config/access_table.hpp"

namespace tarvenol {
namespace {

const std::string production_host = build::production_host;
const std::string production_pattern = "https://" + production_host + "/*";
const std::string dev_machine_pattern = "http://" + std::string(build::dev_machine_address) + ":3000/*";
const std::string localhost_pattern = "http://localhost:3000/*";
constexpr char local_grant[] = "local";

const AccessTable& table() {
    // Resolved once and shared by every test; .value() assumes the program's rules resolve.
    static const AccessTable resolved = resolve_access_table(application_access_rules()).value();
    return resolved;
}

PageOrigin local() { return {PageOrigin::Kind::Local, "tarvenol://localhost/index.html"}; }
PageOrigin remote(std::string url) { return {PageOrigin::Kind::Remote, std::move(url)}; }
// Builds a production URL from a path, which may carry a query or fragment.
std::string production(std::string_view path_and_more) { return "https://" + production_host + std::string(path_and_more); }

struct Case {
    const char* what;
    std::string command;
    std::string window;
    PageOrigin origin;
    std::string granted_by;  // the one grant that matches: its pattern, or "local"; empty = refused
    // Defaults to no web-view label; only one case sets it.
    std::string webview = "";
};

// Uppercase scheme and host and an explicit :443 still match the production pattern. Another
// scheme or port, a trailing dot, extra host letters, a subdomain, a port above 65535, or any user
// info is refused. Window labels and command names must match exactly, case included.
std::vector<Case> cases() {
    return {
        {"main window, production origin", "schedule_desktop_task_reminder", "main", remote(production("/")),
         production_pattern},
        {"production origin, deep path with query and fragment", "cancel_desktop_reminder", "main",
         remote(production("/tasks/42/edit?tab=reminders#top")), production_pattern},
        {"scheme, host and default port written as a browser may not", "get_desktop_app_info", "main",
         remote("HTTPS://" + production_host + ":443/Today"), production_pattern},
        {"production origin in the splash window", "show_desktop_notification", "splash",
         remote(production("/x")), production_pattern},
        {"production host over http", "schedule_desktop_task_reminder", "main",
         remote("http://" + production_host + "/"), ""},
        {"localhost:3000, any path", "schedule_desktop_daily_reminder", "main",
         remote("http://localhost:3000/some/deep/page?x=1"), localhost_pattern},
        {"localhost:3000, shell operation", "plugin:event|listen", "main", remote("http://localhost:3000/"),
         localhost_pattern},
        {"development machine", "save_desktop_task_reminder_config", "main",
         remote("http://" + std::string(build::dev_machine_address) + ":3000/app"), dev_machine_pattern},
        {"localhost on another port", "get_desktop_app_info", "main", remote("http://localhost:3001/"), ""},
        {"localhost on the default port", "get_desktop_app_info", "main", remote("http://localhost/"), ""},
        {"localhost:3000 over https", "get_desktop_app_info", "main", remote("https://localhost:3000/"), ""},
        {"local splash page asks for app info", "get_desktop_app_info", "splash", local(), local_grant},
        {"local page in the main window", "open_desktop_update_url", "main", local(), local_grant},
        {"packaged address presented as a remote page", "get_desktop_app_info", "splash",
         remote("tarvenol://localhost/index.html"), ""},
        {"another window label", "get_desktop_app_info", "settings", remote(production("/")), ""},
        {"label that only begins with main", "get_desktop_app_info", "main2", remote(production("/")), ""},
        {"label in another case", "get_desktop_app_info", "Main", local(), ""},
        {"web-view label cannot stand in for the window", "get_desktop_app_info", "other", local(), "", "main"},
        {"misspelled command", "schedule_desktop_task_remindr", "main", remote(production("/")), ""},
        {"command in another case", "Get_Desktop_App_Info", "main", remote(production("/")), ""},
        {"window title setter", "plugin:window|set_title", "main", remote(production("/")), ""},
        {"window title setter from the local page", "plugin:window|set_title", "splash", local(), ""},
        {"app hide", "plugin:app|app_hide", "main", remote(production("/")), ""},
        {"window query", "plugin:window|get_all_windows", "main", remote(production("/")), production_pattern},
        {"internal maximize toggle", "plugin:window|internal_toggle_maximize", "main", remote(production("/")),
         production_pattern},
        {"notification", "plugin:notification|notify", "main", remote(production("/inbox")), production_pattern},
        {"notification permission", "plugin:notification|is_permission_granted", "splash", local(), local_grant},
        {"operation name without its area", "notify", "main", remote(production("/")), ""},
        {"token store: set", "set_secure_auth_token", "main", remote(production("/")), ""},
        {"token store: get", "get_secure_auth_token", "main", remote(production("/")), ""},
        {"token store: delete", "delete_secure_auth_token", "main", remote(production("/")), ""},
        {"token store from the local page", "get_secure_auth_token", "splash", local(), ""},
        {"host that only begins with the production host", "get_desktop_app_info", "main",
         remote("https://" + production_host + ".attacker.example/"), ""},
        {"production host with more letters", "get_desktop_app_info", "main",
         remote("https://" + production_host + "x/"), ""},
        {"subdomain of the production host", "get_desktop_app_info", "main",
         remote("https://evil." + production_host + "/"), ""},
        {"production host with a trailing dot", "get_desktop_app_info", "main",
         remote("https://" + production_host + "./"), ""},
        {"production host on another port", "get_desktop_app_info", "main",
         remote("https://" + production_host + ":8443/"), ""},
        {"production host with a port beyond range", "get_desktop_app_info", "main",
         remote("https://" + production_host + ":65979/"), ""},
        {"user and password", "get_desktop_app_info", "main", remote("https://user:pw@" + production_host + "/"), ""},
        {"user only", "get_desktop_app_info", "main", remote("https://user@" + production_host + "/"), ""},
        {"page address that does not parse", "get_desktop_app_info", "main", remote("not a url"), ""},
        {"blank page", "get_desktop_app_info", "main", remote("about:blank"), ""},
    };
}

TEST(AccessCheck, DecidesEachCallByWindowOriginAndCommand) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto result = check_access(table(), c.command, c.window, c.webview, c.origin);
        if (c.granted_by.empty()) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), "Command " + c.command + " not allowed by ACL");
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error();
        // Each command has four grants, but they differ by origin, so an allowed call matches
        // exactly one.
        ASSERT_EQ(result->size(), 1u);
        const Grant& grant = *result->front();
        // Local grants carry no pattern; remote grants are identified by their pattern text.
        if (c.granted_by == local_grant) {
            EXPECT_EQ(grant.origin, PageOrigin::Kind::Local);
        } else {
            ASSERT_TRUE(grant.origin_pattern.has_value());
            EXPECT_EQ(grant.origin_pattern->text(), c.granted_by);
        }
    }
}

TEST(AccessTable, GrantsExactlyTheProgramCommandsAndTheListedShellOperations) {
    std::set<std::string> expected = {
        "schedule_desktop_task_reminder", "schedule_desktop_daily_reminder", "cancel_desktop_reminder",
        "save_desktop_task_reminder_config", "get_desktop_task_reminder_config", "remove_desktop_task_reminder_config",
        "show_desktop_notification", "get_desktop_app_info", "open_desktop_update_url",
    };
    const std::map<std::string, std::size_t> operations_per_area = {
        {"app", 8},  {"event", 4},     {"image", 5},    {"menu", 22},    {"path", 8},
        {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 28}, {"notification", 16},
    };
    // Counts granted shell operations per area. For "plugin:window|show" the '|' is at index 13,
    // so substr(7, 6) yields "window".
    std::map<std::string, std::size_t> granted_per_area;
    for (const auto& [command, grants] : table().allowed)
        if (command.starts_with("plugin:"))
            ++granted_per_area[command.substr(7, command.find('|') - 7)];
    EXPECT_EQ(granted_per_area, operations_per_area);

    std::set<std::string> program_commands;
    for (const auto& [command, grants] : table().allowed)
        if (!command.starts_with("plugin:")) program_commands.insert(command);
    EXPECT_EQ(program_commands, expected);
    // The ten areas hold 108 shell operations, which with the nine program commands make 117; the
    // three token commands are absent.
    EXPECT_EQ(table().allowed.size(), 117u);
    EXPECT_TRUE(table().denied.empty());
    // Having its own permissions is what makes the table refuse program commands it does not list.
    EXPECT_TRUE(table().has_own_permissions);
}

TEST(AccessTable, EveryCommandHasFourGrantsInOrderForBothWindows) {
    const std::vector<std::string> windows = {"main", "splash"};
    const std::vector<std::string> remote_patterns = {production_pattern, dev_machine_pattern, localhost_pattern};
    // Every grant covers exactly the main and splash labels and names no web-view pattern.
    for (const auto& [command, grants] : table().allowed) {
        SCOPED_TRACE(command);
        ASSERT_EQ(grants.size(), 4u);
        EXPECT_EQ(grants[0].origin, PageOrigin::Kind::Local);
        EXPECT_FALSE(grants[0].origin_pattern.has_value());
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(grants[i + 1].origin, PageOrigin::Kind::Remote);
            ASSERT_TRUE(grants[i + 1].origin_pattern.has_value());
            EXPECT_EQ(grants[i + 1].origin_pattern->text(), remote_patterns[i]);
        }
        for (const auto& grant : grants) {
            EXPECT_EQ(grant.window_patterns, windows);
            EXPECT_TRUE(grant.webview_patterns.empty());
        }
    }
}

// Rules built by hand, to reach the parts of the check the program's own rules never use.
AccessRules small_rules(std::vector<std::string> permissions) {
    // One group both grants and, through a second permission, denies the same set_title call, with
    // the grant as its default. The loop:a and loop:b defaults refer to each other, forming a
    // cycle. The capability covers labels matching w*.
    AccessRules rules;
    rules.groups.push_back({"core:window",
                            {{"allow-set-title", {"plugin:window|set_title"}, {}},
                             {"deny-set-title", {}, {"plugin:window|set_title"}}},
                            std::vector<std::string>{"allow-set-title"}});
    rules.groups.push_back({"loop:a", {}, std::vector<std::string>{"loop:b:default"}});
    rules.groups.push_back({"loop:b", {}, std::vector<std::string>{"loop:a:default"}});
    rules.capability = {"test", {"w*"}, {}, true, {}, std::move(permissions)};
    return rules;
}

TEST(AccessTable, ADenialBeatsAGrantForTheSameCall) {
    const auto resolved = resolve_access_table(small_rules({"core:window:default", "core:window:deny-set-title"}));
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    EXPECT_EQ(resolved->denied.size(), 1u);
    // The denial wins even though the default permission also grants the call.
    const auto result = check_access(*resolved, "plugin:window|set_title", "window", "", local());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Command plugin:window|set_title not allowed by ACL");

    const auto allowed = resolve_access_table(small_rules({"core:window:default"}));
    ASSERT_TRUE(allowed.has_value());
    EXPECT_TRUE(check_access(*allowed, "plugin:window|set_title", "window", "", local()).has_value())
        << "a glob window pattern matches the whole label";
    // "awindow" does not start with w, so w* rejects it.
    EXPECT_FALSE(check_access(*allowed, "plugin:window|set_title", "awindow", "", local()).has_value());
}

TEST(AccessTable, ProgramCommandsAreUncheckedOnlyWithoutOwnPermissions) {
    const auto resolved = resolve_access_table(small_rules({"core:window:default"}));
    ASSERT_TRUE(resolved.has_value());
    EXPECT_FALSE(resolved->has_own_permissions);
    // With no own permissions, a command that is not a shell operation passes for any window and
    // origin, while an ungranted shell operation is still refused. The program's table, which has
    // its own permissions, refuses the same unknown command.
    EXPECT_TRUE(check_access(*resolved, "anything", "other", "", remote("https://x.example/")).has_value());
    EXPECT_FALSE(check_access(*resolved, "plugin:window|show", "window", "", local()).has_value());
    EXPECT_FALSE(check_access(table(), "anything", "main", "", local()).has_value());
}

TEST(AccessTable, BrokenReferencesFailTheBuild) {
    // An unknown group, an unknown permission in a known group, a name without its group, and a
    // default that loops back through loop:b each fail resolution.
    const std::vector<std::string> broken = {"core:nothing:default", "core:window:allow-nothing", "allow-nothing",
                                             "loop:a:default"};
    for (const auto& reference : broken) {
        SCOPED_TRACE(reference);
        EXPECT_FALSE(resolve_access_table(small_rules({reference})).has_value());
    }
    auto rules = small_rules({"core:window:default"});
    // A wildcard in the host is refused when the table is built.
    rules.capability.remote_origins = {"https://*.example.com/*"};
    EXPECT_FALSE(resolve_access_table(rules).has_value()) << "a pattern the check cannot match exactly";
}

}  // namespace
}  // namespace tarvenol
