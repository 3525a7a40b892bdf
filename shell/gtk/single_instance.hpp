#pragma once
// One instance per user. The instance that holds an exclusive lock on a lock file in the
// application data directory is the one that runs; the kernel drops the lock when that process
// ends in any way, so a new start after a crash takes over at once. The session bus is used only
// to reach the running instance, never to decide who runs.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gio/gio.h>

#include "support/result.hpp"

namespace tarvenol::gtk {

class SingleInstance {
public:
    enum class Role { Primary, Secondary };

    // Takes the lock if it is free (Primary) or finds it held (Secondary). A primary also starts
    // answering `application_id`'s org.freedesktop.Application.Activate on the session bus; calls
    // are served by the main loop of the calling thread. Fails with the I/O error text when the
    // lock file cannot be opened.
    static Result<std::unique_ptr<SingleInstance>> claim(const std::filesystem::path& lock_file,
                                                         std::string application_id);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Role role() const { return m_role; }

    // Primary: runs on the main thread whenever a later start asks this instance to come forward.
    void set_activation_handler(std::function<void()> handler) { m_on_activated = std::move(handler); }

    // Secondary: asks the primary to come forward and returns once it has answered, waiting at
    // most `timeout` for it to appear on the bus (it may be starting up itself).
    Result<> activate_primary(std::chrono::milliseconds timeout) const;

private:
    SingleInstance(int lock_fd, Role role, std::string application_id);
    void serve();
    static void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                               GVariant*, GDBusMethodInvocation* invocation, void* self);

    int m_lock_fd;
    Role m_role;
    std::string m_application_id;
    std::string m_object_path;
    GDBusConnection* m_connection = nullptr;
    unsigned m_registration = 0;
    unsigned m_name_request = 0;
    std::function<void()> m_on_activated;
};

}  // namespace tarvenol::gtk
