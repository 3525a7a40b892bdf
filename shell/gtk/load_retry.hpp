#pragma once
// Loading a page again after its load failed: at once when the network comes back, and meanwhile
// after a pause that grows from a few seconds to a minute. A program started before the network is
// up thus gets its page without the user doing anything.
#include <chrono>
#include <functional>

#include <gio/gio.h>

#include "shell/gtk/signal.hpp"

namespace tarvenol::gtk {

// The pause before retry number `attempt` (0 for the first): 2 s, doubling, at most 60 s.
constexpr std::chrono::seconds retry_pause(int attempt) {
    constexpr int longest = 60;
    return std::chrono::seconds(attempt >= 5 ? longest : std::min(longest, 2 << attempt));
}

class LoadRetry {
public:
    // `reload` runs on the main thread for every retry.
    explicit LoadRetry(std::function<void()> reload);
    ~LoadRetry();
    LoadRetry(const LoadRetry&) = delete;
    LoadRetry& operator=(const LoadRetry&) = delete;

    // After a failed load: arms the next retry unless one is armed already.
    void schedule();
    // After a load that worked: nothing more to retry, and the next failure starts short again.
    void reset();

    bool armed() const { return m_timer != 0; }

private:
    static gboolean on_timer(gpointer self);
    void on_network_changed(GNetworkMonitor*, gboolean available);
    void retry_now();

    std::function<void()> m_reload;
    guint m_timer = 0;
    int m_attempts = 0;
    SignalConnections m_signals;
};

}  // namespace tarvenol::gtk
