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
    WindowSpec spec;
    spec.label = splash_window_label;
    if (packaged::current_build_flavour() == packaged::BuildFlavour::Development) {
        spec.content = WindowContent::Remote;
        spec.location = packaged::splash_start_url();
    } else {
        spec.content = WindowContent::Packaged;
        spec.location = packaged::splash_page_key;
    }
    spec.title = splash_title;
    spec.width = 420;
    spec.height = 500;
    spec.min_size = std::pair{320, 400};
    spec.resizable = false;
    spec.decorated = false;
    spec.minimizable = false;
    spec.maximizable = false;
    spec.always_on_top = true;
    spec.centered = true;
    spec.visible = true;
    // The splash page's own dark ground, so the window never flashes white before it paints.
    spec.background_color = "#181818";
    return spec;
}

WindowSpec main_window_spec(Shell& shell, const std::string& origin) {
    WindowSpec spec;
    spec.label = main_window_label;
    spec.content = WindowContent::Remote;
    spec.location = origin + "/";
    spec.title = main_title;
    spec.width = 1024;
    spec.height = 820;
    spec.visible = false;
    spec.on_page_load = MainPageLoadHook(shell, origin);
    spec.on_close_requested = MainCloseHandler(shell);
    return spec;
}

void MainPageLoadHook::operator()(PageLoadEvent event, const std::string& url) const {
    if (event != PageLoadEvent::Finished) return;
    if (!url.starts_with(m_production_origin)) return;
    // Each step is worth trying on its own: a window that would not take the focus is still
    // better shown, and the splash must not stay on top of it.
    (void)m_shell->show_window(main_window_label);
    (void)m_shell->focus_window(main_window_label);
    if (m_shell->has_window(splash_window_label)) (void)m_shell->close_window(splash_window_label);
}

CloseAction MainCloseHandler::operator()() const {
    (void)m_shell->hide_window(main_window_label);
    return CloseAction::Prevent;
}

Result<> create_windows(Shell& shell, const std::string& origin) {
    if (auto created = shell.create_window(splash_window_spec()); !created) return created;
    if (auto address = parse_absolute_url(origin + "/"); !address) return fail(address.error());
    return shell.create_window(main_window_spec(shell, origin));
}

}  // namespace tarvenol
