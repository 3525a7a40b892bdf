#pragma once
// The desktop services the GTK shell owns: notifications, the credential store, the launcher, the
// tray and one instance per user. The shell wires them like this:
//
//   construction, main thread:  m_services = DesktopServices::create()   (before any thread posts)
//   Shell::run, first of all:   claim_instance(); AlreadyRunning -> return 0 without running setup
//   Shell::notifier(), credential_store(), launcher()  -> the accessors below
//   Shell::create_tray(definition)                           -> create_tray(std::move(definition))
//   Shell::set_activation_handler(handler)             -> set_activation_handler(std::move(handler))
#include <functional>
#include <memory>
#include <vector>

#include "shell/gtk/gtk_tray.hpp"
#include "shell/gtk/libnotify_notifier.hpp"
#include "shell/gtk/secret_service_store.hpp"
#include "shell/gtk/single_instance.hpp"
#include "shell/gtk/spawn_launcher.hpp"
#include "shell/shell.hpp"

namespace tarvenol::gtk {

enum class InstanceRole { First, AlreadyRunning };

class DesktopServices {
public:
    // Main thread, before any other thread exists that could post a notification.
    static Result<std::unique_ptr<DesktopServices>> create();

    // Takes the per-user instance lock in the application data directory and keeps it for the
    // life of the process. When another instance holds it, that instance is asked to bring its
    // main window forward and the answer is AlreadyRunning: this process should end with status 0
    // without running its setup, so only one scheduler ever works on the data files. Needs no
    // display. Fails when the lock file cannot be opened or the running instance cannot be reached.
    Result<InstanceRole> claim_instance();

    Notifier& notifier() { return *m_notifier; }
    CredentialStore& credential_store() { return m_credential_store; }
    Launcher& launcher() { return m_launcher; }

    // Needs GTK initialised; main thread.
    Result<> create_tray(TraySpec definition);

    // Runs on the main thread when a notification is clicked or a later start asks for this one.
    void set_activation_handler(std::function<void()> handler);

private:
    explicit DesktopServices(std::unique_ptr<LibnotifyNotifier> notifier) : m_notifier(std::move(notifier)) {}

    std::unique_ptr<LibnotifyNotifier> m_notifier;
    SecretServiceStore m_credential_store;
    SpawnLauncher m_launcher;
    std::unique_ptr<SingleInstance> m_instance;
    std::vector<std::unique_ptr<GtkTray>> m_trays;
    std::function<void()> m_on_activated;
};

}  // namespace tarvenol::gtk
