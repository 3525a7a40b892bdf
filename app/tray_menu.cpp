/*
 * Builds the tray's description and connects its menu and the shell's activation requests to two
 * actions, raising the main window and exiting. create_tray_menu creates the tray from
 * tray_menu_spec, then installs the activation handler. Both callbacks hold the shell by
 * reference, so the shell must outlive the tray. The main window is looked up by its label on each
 * use.
 */
#include "app/tray_menu.hpp"

#include "config/identity.hpp"

namespace tarvenol {
namespace {

// Must equal the label the windows code gives the main window ("main"); with any other text every
// lookup misses and the open item does nothing.
constexpr char main_window_label[] = "main";
constexpr char open_label[] = "باز کردن تارونل";
constexpr char quit_label[] = "خروج کامل";

}  // namespace

TraySpec tray_menu_spec(Shell& shell) {
    TraySpec definition;
    definition.id = tray_id;
    definition.tooltip = identity::product_name;
    // The entry with no id and no label sits between the two items.
    definition.menu = {{tray_open_item_id, open_label}, {}, {tray_quit_item_id, quit_label}};
    definition.template_image = true;
    definition.menu_on_left_click = true;
    definition.on_menu_item = [&shell](std::string_view item_id) { handle_tray_menu_item(shell, item_id); };
    return definition;
}

Result<> create_tray_menu(Shell& shell) {
    // The activation handler is installed only after the tray exists, so a failed tray leaves no
    // handler behind.
    if (auto created = shell.create_tray(tray_menu_spec(shell)); !created) return created;
    shell.set_activation_handler([&shell] { bring_main_window_forward(shell); });
    return {};
}

void handle_tray_menu_item(Shell& shell, std::string_view item_id) {
    if (item_id == tray_open_item_id) bring_main_window_forward(shell);
    else if (item_id == tray_quit_item_id) shell.request_exit(0);
}

void bring_main_window_forward(Shell& shell) {
    // A missing window returns before any step is tried.
    if (!shell.has_window(main_window_label)) return;
    // Failures are ignored by design: the user can simply choose the item again.
    (void)shell.show_window(main_window_label);
    (void)shell.unminimize_window(main_window_label);
    (void)shell.focus_window(main_window_label);
}

}  // namespace tarvenol
