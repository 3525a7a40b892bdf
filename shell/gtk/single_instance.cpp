#include "shell/gtk/single_instance.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gio/gio.h>

#include "shell/gtk/glib_ptr.hpp"
#include "support/io_error.hpp"

namespace tarvenol::gtk {
namespace {

constexpr char application_interface[] = "org.freedesktop.Application";
constexpr char introspection[] =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";

// "com.tarvenol.dev" is served at "/com/tarvenol/dev", as GApplication would.
std::string object_path_for(const std::string& application_id) {
    std::string path = "/" + application_id;
    for (char& c : path) {
        if (c == '.') c = '/';
        if (c == '-') c = '_';
    }
    return path;
}

// Waits on a private context so that the caller's main loop, if any, does not run meanwhile.
bool wait_for_owner(GDBusConnection* connection, const std::string& name, std::chrono::milliseconds timeout) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    struct State {
        bool appeared = false;
        bool timed_out = false;
    } state;
    guint watch = g_bus_watch_name_on_connection(
        connection, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, gpointer data) { static_cast<State*>(data)->appeared = true; },
        nullptr, &state, nullptr);
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
    g_source_set_callback(
        timer, [](gpointer data) { static_cast<State*>(data)->timed_out = true; return G_SOURCE_REMOVE; }, &state,
        nullptr);
    g_source_attach(timer, context);
    while (!state.appeared && !state.timed_out) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    g_bus_unwatch_name(watch);
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return state.appeared;
}

}  // namespace

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::filesystem::path& lock_file,
                                                             std::string application_id) {
    // Close-on-exec, so that a child started later (a browser) cannot keep the lock alive after us.
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return fail(io_error_text(errno));
    Role role = Role::Primary;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            int error = errno;
            ::close(fd);
            return fail(io_error_text(error));
        }
        role = Role::Secondary;
        break;
    }
    std::unique_ptr<SingleInstance> instance(new SingleInstance(fd, role, std::move(application_id)));
    if (role == Role::Primary) instance->serve();
    return instance;
}

SingleInstance::SingleInstance(int lock_fd, Role role, std::string application_id)
    : m_lock_fd(lock_fd), m_role(role), m_application_id(std::move(application_id)),
      m_object_path(object_path_for(m_application_id)) {}

SingleInstance::~SingleInstance() {
    if (m_name_request) g_bus_unown_name(m_name_request);
    if (m_registration) g_dbus_connection_unregister_object(m_connection, m_registration);
    if (m_connection) g_object_unref(m_connection);
    ::close(m_lock_fd);
}

// Without a session bus the instance still runs; later starts then cannot reach it, but the lock
// still keeps them from running a second scheduler.
void SingleInstance::serve() {
    m_connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!m_connection) return;
    GlibPtr<GDBusNodeInfo, g_dbus_node_info_unref> node(g_dbus_node_info_new_for_xml(introspection, nullptr));
    static const GDBusInterfaceVTable vtable = {&SingleInstance::on_method_call, nullptr, nullptr, {}};
    m_registration = g_dbus_connection_register_object(m_connection, m_object_path.c_str(), node->interfaces[0],
                                                       &vtable, this, nullptr, nullptr);
    // The name may still belong to an instance that has just died and whose connection the bus
    // has not closed yet; queueing (the default) hands it over as soon as that happens.
    m_name_request = g_bus_own_name_on_connection(m_connection, m_application_id.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                                  nullptr, nullptr, nullptr, nullptr);
}

void SingleInstance::on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                    GVariant*, GDBusMethodInvocation* invocation, void* self) {
    auto& instance = *static_cast<SingleInstance*>(self);
    if (g_strcmp0(method, "Activate") != 0) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "%s", method);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (instance.m_on_activated) instance.m_on_activated();
}

Result<> SingleInstance::activate_primary(std::chrono::milliseconds timeout) const {
    GError* raw_error = nullptr;
    GObjectPtr<GDBusConnection> connection(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    if (!connection) return fail(GErrorPtr(raw_error)->message);
    if (!wait_for_owner(connection.get(), m_application_id, timeout))
        return fail("the running instance did not answer on the session bus");

    GVariantBuilder platform_data;
    g_variant_builder_init(&platform_data, G_VARIANT_TYPE_VARDICT);
    // Lets the running instance's window take the focus this start was granted by the desktop.
    if (const char* startup_id = g_getenv("DESKTOP_STARTUP_ID"))
        g_variant_builder_add(&platform_data, "{sv}", "desktop-startup-id", g_variant_new_string(startup_id));
    GlibPtr<GVariant, g_variant_unref> reply(g_dbus_connection_call_sync(
        connection.get(), m_application_id.c_str(), m_object_path.c_str(), application_interface, "Activate",
        g_variant_new("(a{sv})", &platform_data), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        static_cast<int>(timeout.count()), nullptr, &raw_error));
    if (!reply) return fail(GErrorPtr(raw_error)->message);
    return {};
}

}  // namespace tarvenol::gtk
