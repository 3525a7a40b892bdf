/*
 * Describes and creates the program's two windows. create_windows creates the splash first, then
 * checks that the origin parses as an absolute address, then creates the hidden main window. The
 * main window's load hook and close handler each keep a pointer to the shell. The hook shows the
 * main window and closes the splash once a page of the origin finishes loading, and the close
 * handler hides the window instead of closing it.
 */
#include "app/windows.hpp"

#include "build_settings.hpp"
#include "config/absolute_url.hpp"
#include "config/packaged_address.hpp"

namespace tarvenol {
namespace {

constexpr char splash_title[] = "تارونل";
constexpr char main_title[] = "Tarvenol";

}  // namespace

std::string production_origin() { return std::string("https://") + build::production_host; }

WindowSpec splash_window_spec() {
    WindowSpec definition;
    definition.label = splash_window_label;
    // Development builds load the splash from a start address; every other flavour loads the
    // packaged page by its key.
    if (packaged::current_build_flavour() == packaged::BuildFlavour::Development) {
        definition.content = WindowContent::Remote;
        definition.location = packaged::splash_start_url();
    } else {
        definition.content = WindowContent::Packaged;
        definition.location = packaged::splash_page_key;
    }
    definition.title = splash_title;
    definition.width = 420;
    definition.height = 500;
    // The minimum size only matters to a resizable window; this one is not resizable.
    definition.min_size = std::pair{320, 400};
    definition.resizable = false;
    definition.decorated = false;
    definition.minimizable = false;
    definition.maximizable = false;
    definition.always_on_top = true;
    definition.centered = true;
    definition.visible = true;
    // The splash page's own dark ground, so the window never flashes white before it paints.
    definition.background_color = "#181818";
    return definition;
}

WindowSpec main_window_spec(Shell& shell, const std::string& origin) {
    WindowSpec definition;
    definition.label = main_window_label;
    definition.content = WindowContent::Remote;
    definition.location = origin + "/";
    definition.title = main_title;
    definition.width = 1024;
    definition.height = 820;
    // Starts hidden; only MainPageLoadHook shows it, once a matching page has finished loading.
    definition.visible = false;
    definition.on_page_load = MainPageLoadHook(shell, origin);
    definition.on_close_requested = MainCloseHandler(shell);
    return definition;
}

void MainPageLoadHook::operator()(PageLoadEvent event, const std::string& url) const {
    if (event != PageLoadEvent::Finished) return;
    if (!url.starts_with(m_production_origin)) return;
    // Each step is worth trying on its own: a window that would not take the focus is still
    // better shown, and the splash must not stay on top of it.
    (void)m_shell->show_window(main_window_label);
    (void)m_shell->focus_window(main_window_label);
    // Checked first because a later finished load finds the splash already closed.
    if (m_shell->has_window(splash_window_label)) (void)m_shell->close_window(splash_window_label);
}

CloseAction MainCloseHandler::operator()() const {
    (void)m_shell->hide_window(main_window_label);
    // Prevent keeps the window and its loaded page alive, so the tray's open item can bring it
    // back.
    return CloseAction::Prevent;
}

Result<> create_windows(Shell& shell, const std::string& origin) {
    if (auto created = shell.create_window(splash_window_spec()); !created) return created;
    // Parsed only as a check and then discarded; if it fails, the splash already exists.
    if (auto address = parse_absolute_url(origin + "/"); !address) return fail(address.error());
    return shell.create_window(main_window_spec(shell, origin));
}

}  // namespace tarvenol
