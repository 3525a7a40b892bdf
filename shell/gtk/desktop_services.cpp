/*
 * Builds the GTK shell's desktop services around one libnotify notifier and keeps one running
 * instance per user through a lock file in the data directory. create comes first. claim_instance
 * then either keeps the lock and routes later starts to the activation handler, or asks the holder
 * to come forward. The instance lock and the notifier both forward clicks and activations to one
 * stored handler, m_on_activated, which set_activation_handler replaces.
 */
#include "shell/gtk/desktop_services.hpp"

#include <chrono>

#include "config/identity.hpp"
#include "support/data_directory.hpp"

namespace tarvenol::gtk {
namespace {

// Not a data file: those are replaced by rename, which would leave a lock on them behind.
constexpr char instance_lock_file_name[] = "instance.lock";
// The running instance may itself be starting; it answers as soon as its main loop runs.
constexpr std::chrono::seconds running_instance_timeout{25};

}  // namespace

Result<std::unique_ptr<DesktopServices>> DesktopServices::create() {
    auto notifier = LibnotifyNotifier::create(identity::product_name, identity::bundle_identifier);
    if (!notifier) return fail(notifier.error());
    return std::unique_ptr<DesktopServices>(new DesktopServices(std::move(*notifier)));
}

Result<InstanceRole> DesktopServices::claim_instance() {
    auto lock_file = DataDirectory::for_current_user().resolve(instance_lock_file_name);
    if (!lock_file) return fail(lock_file.error());
    auto instance = SingleInstance::claim(*lock_file, identity::bundle_identifier);
    if (!instance) return fail(instance.error());
    m_instance = std::move(*instance);
    if (m_instance->role() == SingleInstance::Role::Primary) {
        // The lambda reads m_on_activated only when it fires, so a handler set after the claim
        // still receives requests from later starts.
        m_instance->set_activation_handler([this] {
            if (m_on_activated) m_on_activated();
        });
        return InstanceRole::First;
    }
    // An unreachable running instance is returned as an error rather than AlreadyRunning, so the
    // caller does not end quietly as if activation had worked.
    if (auto reached = m_instance->activate_primary(running_instance_timeout); !reached) return fail(reached.error());
    return InstanceRole::AlreadyRunning;
}

Result<> DesktopServices::create_tray(TraySpec definition) {
    auto tray = GtkTray::create(std::move(definition), GtkTray::icon_directory_beside_program());
    if (!tray) return fail(tray.error());
    m_trays.push_back(std::move(*tray));
    return {};
}

void DesktopServices::set_activation_handler(std::function<void()> handler) {
    m_on_activated = std::move(handler);
    m_notifier->set_activation_handler([this] {
        if (m_on_activated) m_on_activated();
    });
}

}  // namespace tarvenol::gtk
