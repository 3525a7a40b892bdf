/*
 * Builds the program's declared access rules from a fixed list of shell areas. Each area becomes a
 * group with an allow- and a deny- permission per operation, plus a default set of its granted
 * operations. A core group's default set references the core area sets. The program's own group
 * holds two allow-only permissions. One capability binds core, notification and own permissions to
 * the application windows and origins, for resolve_access_table to expand.
 */
#include "config/access_rules.hpp"

#include <algorithm>
#include <string_view>

#include "build_settings.hpp"

namespace tarvenol {
namespace {

// Also the context group for bare permission identifiers in the capability, through
// AccessRules::own_group.
constexpr char own_group_name[] = "tarvenol";

// The shell's operations that a page can name, by area. An area's default set allows exactly its
// `granted` operations; the `refused` ones exist (so they have allow-/deny- permissions) but no
// rule of the program grants them. In short: pages may query windows, monitors and web views,
// use menus, tray, paths, events, images and notifications, and change no window.
struct ShellArea {
    // Must equal the names the core default set and the capability reference as "<group>:default";
    // a mismatch makes resolution fail.
    std::string_view group;  // "core:window", or "notification" for the notification facility
    std::string_view area;   // as it appears in the called name "plugin:<area>|<operation>"
    std::vector<std::string_view> granted;
    std::vector<std::string_view> refused;
};

const std::vector<ShellArea>& shell_areas() {
    static const std::vector<ShellArea> areas = {
        {"core:app", "app",
         {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener", "remove_listener",
          "supports_multiple_windows"},
         {"app_hide", "app_show", "set_app_theme", "set_dock_visibility", "default_window_icon",
          "fetch_data_store_identifiers", "remove_data_store"}},
        {"core:event", "event", {"listen", "unlisten", "emit", "emit_to"}, {}},
        {"core:image", "image", {"new", "from_bytes", "from_path", "rgba", "size"}, {}},
        {"core:menu", "menu",
         {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
          "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
          "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"},
         {}},
        {"core:path", "path",
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"},
         {}},
        {"core:resources", "resources", {"close"}, {}},
        {"core:tray", "tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
          "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click"},
         {}},
        {"core:webview", "webview",
         {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"},
         {"create_webview", "webview_close", "set_webview_size", "set_webview_position", "set_webview_focus",
          "set_webview_zoom", "clear_all_browsing_data", "print"}},
        {"core:window", "window",
         {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
          "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
          "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
          "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme",
          "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize"},
         {"create", "show", "hide", "close", "destroy", "center", "set_title", "set_size", "set_min_size",
          "set_max_size", "set_position", "set_focus", "set_fullscreen", "set_resizable", "set_decorations",
          "set_always_on_top", "set_enabled", "set_icon", "set_theme", "minimize", "unminimize", "maximize",
          "unmaximize", "start_dragging", "request_user_attention"}},
        {"notification", "notification",
         {"is_permission_granted", "request_permission", "notify", "register_action_types", "register_listener",
          "cancel", "get_pending", "remove_active", "get_active", "check_permissions", "show", "batch",
          "list_channels", "delete_channel", "create_channel", "permission_state"},
         {}},
    };
    return areas;
}

// "set_dock_visibility" -> "set-dock-visibility"
std::string kebab(std::string_view operation) {
    std::string out(operation);
    // Only underscores change; letters keep their case.
    std::ranges::replace(out, '_', '-');
    return out;
}

PermissionGroup area_group(const ShellArea& area) {
    // default_set starts as an empty vector rather than none, so "<group>:default" resolves for
    // every area group.
    PermissionGroup group{std::string(area.group), {}, std::vector<std::string>{}};
    auto add = [&](std::string_view operation) {
        // Example: area "app" and operation "set_dock_visibility" give
        // plugin:app|set_dock_visibility, with allow-set-dock-visibility and
        // deny-set-dock-visibility.
        const std::string command = "plugin:" + std::string(area.area) + "|" + std::string(operation);
        group.permissions.push_back({"allow-" + kebab(operation), {command}, {}});
        // The deny- twin lists the same command under deny, so referencing it would refuse the
        // call even where a grant matches.
        group.permissions.push_back({"deny-" + kebab(operation), {}, {command}});
    };
    for (const auto operation : area.granted) {
        add(operation);
        // Only granted operations enter the default set; refused ones get both permissions below
        // but appear in no default set.
        group.default_set->push_back("allow-" + kebab(operation));
    }
    for (const auto operation : area.refused) add(operation);
    return group;
}

PermissionGroup own_group() {
    // default_set is nullopt, so "tarvenol:default" does not resolve; the capability names these
    // two permissions one by one instead.
    return {own_group_name,
            {
                {"allow-desktop-updates", {"get_desktop_app_info", "open_desktop_update_url"}, {}},
                {"allow-native-reminders",
                 {"schedule_desktop_task_reminder", "schedule_desktop_daily_reminder", "cancel_desktop_reminder",
                  "save_desktop_task_reminder_config", "get_desktop_task_reminder_config",
                  "remove_desktop_task_reminder_config", "show_desktop_notification"},
                 {}},
            },
            std::nullopt};
}

// The sign-in token commands (set_/get_/delete_secure_auth_token) are deliberately in no
// permission: no page may reach the stored token.
Capability application_capability() {
    // In order: identifier, windows main and splash, no web view patterns, and local pages
    // allowed. Next come three remote URL patterns: the production host over https, then port 3000
    // over http on the development machine and on localhost. Last are the permission references,
    // whose bare identifiers resolve in the own group.
    return {
        "default",
        {"main", "splash"},
        {},
        true,
        {
            "https://" + std::string(build::production_host) + "/*",
            "http://" + std::string(build::dev_machine_address) + ":3000/*",
            "http://localhost:3000/*",
        },
        {"core:default", "notification:default", "allow-desktop-updates", "allow-native-reminders"},
    };
}

}  // namespace

AccessRules application_access_rules() {
    AccessRules rules;
    // Group lookup finds the first group of a name, so each name should appear once.
    for (const auto& area : shell_areas()) rules.groups.push_back(area_group(area));
    // The core group has no permissions of its own. Its default set references each core area's
    // default set, so core:default expands to all of them but not to notification.
    rules.groups.push_back({"core",
                            {},
                            std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                                     "core:webview:default", "core:app:default", "core:image:default",
                                                     "core:resources:default", "core:menu:default",
                                                     "core:tray:default"}});
    rules.groups.push_back(own_group());
    // Besides giving bare identifiers their context, this makes resolve_access_table set
    // has_own_permissions, since the group exists; unlisted non-plugin commands are then refused.
    rules.own_group = own_group_name;
    rules.capability = application_capability();
    return rules;
}

}  // namespace tarvenol
