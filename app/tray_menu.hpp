#pragma once
// The tray icon and its two-item menu: a way back to the main window after it was closed (which
// only hides it), and the way out of the program. The setup step calls create_tray_menu last.
#include <string_view>

#include "shell/shell.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr char tray_id[] = "main-tray";
inline constexpr char tray_open_item_id[] = "tray-open";
inline constexpr char tray_quit_item_id[] = "tray-quit";

// The tray's fixed description; its menu handler holds `shell` and nothing else.
TraySpec tray_menu_spec(Shell& shell);

// Creates the tray icon with its menu (failing with the shell's error text), and sends the
// shell's activation requests (a notification clicked, a second start) to the open item's action.
Result<> create_tray_menu(Shell& shell);

// The menu handler: "tray-open" brings the main window forward, "tray-quit" exits with status 0,
// any other id does nothing. Main thread.
void handle_tray_menu_item(Shell& shell, std::string_view item_id);

// Shows, unminimises and focuses the window labelled `main`, looked up afresh; each step is tried
// even if an earlier one fails, and a missing window is no error.
void bring_main_window_forward(Shell& shell);

}  // namespace tarvenol
