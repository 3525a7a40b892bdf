#include "shell/gtk/gtk_shell.hpp"

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "build_settings.hpp"
#include "config/identity.hpp"
#include "support/data_directory.hpp"

namespace tarvenol::gtk {
namespace {

constexpr char window_not_found[] = "window not found";

// The bridge's extension lies at a fixed place relative to the program, in the build tree as
// after installing.
std::filesystem::path web_extension_directory() {
    std::error_code ignored;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    return program.parent_path() / TARVENOL_WEB_EXTENSION_DIRECTORY;
}

// Schemes a desktop browser opens; a page cannot make the program hand anything else to xdg-open.
bool opens_in_browser(const std::string& url) {
    constexpr std::array<std::string_view, 3> schemes = {"http", "https", "mailto"};
    GCharPtr scheme(g_uri_parse_scheme(url.c_str()));
    if (!scheme) return false;
    for (std::string_view allowed : schemes)
        if (g_ascii_strcasecmp(scheme.get(), std::string(allowed).c_str()) == 0) return true;
    return false;
}

}  // namespace

GtkShell::GtkShell(const BuiltinConfiguration& configuration, std::unique_ptr<DesktopServices> services,
                   std::unique_ptr<WebContext> web_context, std::unique_ptr<PageNotifications> page_notifications)
    : m_configuration(configuration), m_services(std::move(services)), m_web_context(std::move(web_context)),
      m_page_notifications(std::move(page_notifications)) {}

GtkShell::~GtkShell() {
    m_windows.clear();
    // The reminder scheduler thread is never stopped and may post through the notifier until the
    // process ends, so the services are left in place.
    (void)m_services.release();
}

Result<std::unique_ptr<Shell>> GtkShell::create(const BuiltinConfiguration& configuration) {
    // The program name doubles as the window class, which desktops match with the .desktop file.
    g_set_prgname(identity::bundle_identifier);
    g_set_application_name(identity::product_name);
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    compat::choose_frame_transport();

    auto services = DesktopServices::create();
    if (!services) return fail(services.error());

    const DataDirectory data = DataDirectory::for_current_user();
    auto web_data = data.resolve("web");
    if (!web_data) return fail(web_data.error());
    const auto web_cache = std::filesystem::path(g_get_user_cache_dir()) / identity::bundle_identifier / "web";
    auto context = WebContext::create(*web_data, web_cache, web_extension_directory());
    if (!context) return fail(context.error());
    // Granted on the context before its first web process starts, so pages load with the grant.
    auto page_notifications = std::make_unique<PageNotifications>(configuration.access, (*services)->notifier());
    page_notifications->grant_on((*context)->get());

    return std::unique_ptr<Shell>(new GtkShell(configuration, std::move(*services), std::move(*context),
                                               std::move(page_notifications)));
}

int GtkShell::run(std::function<Result<>()> setup) {
    auto role = m_services->claim_instance();
    if (!role) {
        std::fprintf(stderr, "running the application failed: %s\n", role.error().c_str());
        return 101;
    }
    if (*role == InstanceRole::AlreadyRunning) return 0;

    struct SetupCall {
        GtkShell* shell;
        std::function<Result<>()> setup;
    };
    // The setup step runs once the loop runs, before anything else it dispatches.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            auto* call = static_cast<SetupCall*>(data);
            if (!call->setup()) call->shell->request_exit(1);
            return G_SOURCE_REMOVE;
        },
        new SetupCall{this, std::move(setup)}, [](gpointer data) { delete static_cast<SetupCall*>(data); });

    m_looping = true;
    gtk_main();
    m_looping = false;
    return m_exit_status;
}

void GtkShell::request_exit(int status) {
    m_exit_status = status;
    if (m_looping && gtk_main_level() > 0) gtk_main_quit();
}

Result<> GtkShell::create_window(WindowSpec definition) {
    if (m_windows.contains(definition.label)) return fail("a window with the label `" + definition.label + "` already exists");
    const std::string label = definition.label;
    auto window = WebWindow::create(std::move(definition), *m_web_context, *this, m_configuration.default_window_icon);
    if (!window) return fail(window.error());
    m_windows.emplace(label, std::move(*window));
    return {};
}

Result<> GtkShell::act_on(std::string_view label, void (WebWindow::*action)()) {
    auto found = m_windows.find(label);
    if (found == m_windows.end()) return fail(window_not_found);
    (found->second.get()->*action)();
    return {};
}

Result<> GtkShell::show_window(std::string_view label) { return act_on(label, &WebWindow::show); }
Result<> GtkShell::hide_window(std::string_view label) { return act_on(label, &WebWindow::hide); }
Result<> GtkShell::unminimize_window(std::string_view label) { return act_on(label, &WebWindow::unminimize); }
Result<> GtkShell::focus_window(std::string_view label) { return act_on(label, &WebWindow::focus); }
Result<> GtkShell::close_window(std::string_view label) { return act_on(label, &WebWindow::request_close); }

PageReply GtkShell::handle_page_call(const PageCall& call) {
    if (!m_page_call_handler) return std::unexpected(nlohmann::json("Command " + call.command + " not found"));
    try {
        return m_page_call_handler(call);
    } catch (const std::exception& error) {
        return std::unexpected(nlohmann::json(error.what()));
    } catch (...) {
        return std::unexpected(nlohmann::json("command " + call.command + " failed"));
    }
}

void GtkShell::open_in_browser(const std::string& url) {
    if (!opens_in_browser(url)) return;
    // Nothing to tell the page: it asked for a new window and gets none either way.
    (void)m_services->launcher().launch({"xdg-open", url});
}

void GtkShell::window_destroyed(std::string_view label) {
    auto found = m_windows.find(label);
    if (found == m_windows.end()) return;
    // The window is still inside its own "destroy" signal; it is deleted once that has returned.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, found->second.release(),
        [](gpointer window) { delete static_cast<WebWindow*>(window); });
    m_windows.erase(found);
}

}  // namespace tarvenol::gtk
