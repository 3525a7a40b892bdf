#pragma once
// Connecting GObject signals to member functions with their types checked against the handler,
// and disconnecting them all when the owner goes.
#include <utility>
#include <vector>

#include <glib-object.h>

namespace tarvenol::gtk {

namespace detail {

template <auto Method, class Signature>
struct SignalThunk;

template <auto Method, class Owner, class Return, class... Args>
struct SignalThunk<Method, Return (Owner::*)(Args...)> {
    // The C signature of a handler: the signal's arguments, then the user data.
    static Return call(Args... args, gpointer owner) { return (static_cast<Owner*>(owner)->*Method)(args...); }
};

}  // namespace detail

// The signals one object connected; all are disconnected when it is destroyed, so no handler can
// run on a destroyed owner however long the emitting object lives on.
class SignalConnections {
public:
    SignalConnections() = default;
    SignalConnections(const SignalConnections&) = delete;
    SignalConnections& operator=(const SignalConnections&) = delete;
    ~SignalConnections() { disconnect_all(); }

    // `Method`'s parameters are the signal's parameters without the trailing user data, e.g.
    //   gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char*, GError*);
    //   connections.connect<&Window::on_load_failed>(view, "load-failed", this);
    template <auto Method, class Owner>
    void connect(gpointer instance, const char* signal, Owner* owner) {
        using Thunk = detail::SignalThunk<Method, decltype(Method)>;
        const gulong id = g_signal_connect(instance, signal, G_CALLBACK(&Thunk::call), owner);
        m_connections.emplace_back(G_OBJECT(g_object_ref(instance)), id);
    }

    void disconnect_all() {
        for (auto& [instance, id] : m_connections) {
            // A destroyed widget has already dropped its handlers.
            if (g_signal_handler_is_connected(instance, id)) g_signal_handler_disconnect(instance, id);
            g_object_unref(instance);
        }
        m_connections.clear();
    }

private:
    std::vector<std::pair<GObject*, gulong>> m_connections;
};

}  // namespace tarvenol::gtk
