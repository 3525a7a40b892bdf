#pragma once
// The desktop shell on GTK 3 and WebKitGTK: the two kinds of window with their web views, the
// bridge from pages, and the desktop services (tray, notifications, credential store, launcher,
// one instance per user). Everything runs on the main thread that calls run().
#include <map>
#include <memory>
#include <string>

#include "config/builtin_configuration.hpp"
#include "shell/gtk/desktop_services.hpp"
#include "shell/gtk/page_notifications.hpp"
#include "shell/gtk/web_context.hpp"
#include "shell/gtk/web_window.hpp"
#include "shell/shell.hpp"

namespace tarvenol::gtk {

class GtkShell final : public Shell, private WindowOwner {
public:
    // Opens the display and prepares the services and the web context; fails with the reason.
    // The configuration must outlive the shell.
    static Result<std::unique_ptr<Shell>> create(const BuiltinConfiguration& configuration);
    ~GtkShell() override;

    int run(std::function<Result<>()> setup) override;
    void request_exit(int status) override;
    void set_page_call_handler(PageCallHandler handler) override { m_page_call_handler = std::move(handler); }

    Result<> create_window(WindowSpec definition) override;
    bool has_window(std::string_view label) const override { return m_windows.contains(label); }
    Result<> show_window(std::string_view label) override;
    Result<> hide_window(std::string_view label) override;
    Result<> unminimize_window(std::string_view label) override;
    Result<> focus_window(std::string_view label) override;
    Result<> close_window(std::string_view label) override;

    Result<> create_tray(TraySpec definition) override { return m_services->create_tray(std::move(definition)); }
    void set_activation_handler(std::function<void()> handler) override {
        m_services->set_activation_handler(std::move(handler));
    }

    Notifier& notifier() override { return m_services->notifier(); }
    CredentialStore& credential_store() override { return m_services->credential_store(); }
    Launcher& launcher() override { return m_services->launcher(); }

private:
    GtkShell(const BuiltinConfiguration& configuration, std::unique_ptr<DesktopServices> services,
             std::unique_ptr<WebContext> web_context, std::unique_ptr<PageNotifications> page_notifications);
    Result<> act_on(std::string_view label, void (WebWindow::*action)());

    void prepare_web_view(WebKitWebView* view, const std::string& label) override {
        m_page_notifications->serve(view, label);
    }
    PageReply handle_page_call(const PageCall& call) override;
    void open_in_browser(const std::string& url) override;
    void quit() override { request_exit(0); }
    void window_destroyed(std::string_view label) override;

    const BuiltinConfiguration& m_configuration;
    std::unique_ptr<DesktopServices> m_services;
    std::unique_ptr<WebContext> m_web_context;
    std::unique_ptr<PageNotifications> m_page_notifications;
    std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> m_windows;
    PageCallHandler m_page_call_handler;
    int m_exit_status = 0;
    bool m_looping = false;
};

}  // namespace tarvenol::gtk
