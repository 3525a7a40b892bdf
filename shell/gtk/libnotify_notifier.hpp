#pragma once
// System notifications through the freedesktop notification service (libnotify).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "shell/platform_services.hpp"
#include "support/result.hpp"

namespace tarvenol::gtk {

class LibnotifyNotifier final : public Notifier {
public:
    // Call on the main thread, before any other thread can post: it sets up the one connection
    // to the service that every later post shares. `desktop_entry` names the installed .desktop
    // file (without its suffix) so the desktop can attribute notifications to the program.
    // Fails only when libnotify cannot start at all; a missing service shows up per post.
    static Result<std::unique_ptr<LibnotifyNotifier>> create(const std::string& app_name, std::string desktop_entry);
    ~LibnotifyNotifier() override;

    // Posts with the default sound and waits only for the service to accept it. Any thread.
    Result<> show_notification(std::string_view title, std::string_view body) override;

    // Runs on the main thread when the user clicks a notification this notifier posted. Set it on
    // the main thread; clicks are only seen while the main loop runs.
    void set_activation_handler(std::function<void()> handler) { m_on_activated = std::move(handler); }

private:
    LibnotifyNotifier(std::string app_name, std::string desktop_entry)
        : m_app_name(std::move(app_name)), m_desktop_entry(std::move(desktop_entry)) {}
    static void on_default_action(void* notification, char* action, void* self);
    bool server_interprets_body_markup();

    std::string m_app_name;
    std::string m_desktop_entry;
    std::function<void()> m_on_activated;
    // libnotify connects to the service lazily and not thread-safely. While it has no connection
    // (no service was running yet), posts take turns; once it has one, they run side by side.
    std::mutex m_connecting;
    std::atomic<bool> m_connected{false};
};

}  // namespace tarvenol::gtk
