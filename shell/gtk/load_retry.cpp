/*
 * Retries a failed page load through at most one timer source and a network-monitor signal.
 * schedule arms a timer whose pause grows with m_attempts. The timer, or a network that becomes
 * available, calls retry_now, which counts the attempt and reloads. reset clears both the timer
 * and the count.
 */
#include "shell/gtk/load_retry.hpp"

namespace tarvenol::gtk {

LoadRetry::LoadRetry(std::function<void()> reload) : m_reload(std::move(reload)) {
    m_signals.connect<&LoadRetry::on_network_changed>(g_network_monitor_get_default(), "network-changed", this);
}

LoadRetry::~LoadRetry() {
    if (m_timer) g_source_remove(m_timer);
}

void LoadRetry::schedule() {
    if (m_timer) return;
    const auto pause = retry_pause(m_attempts);
    m_timer = g_timeout_add_seconds(static_cast<guint>(pause.count()), &LoadRetry::on_timer, this);
}

void LoadRetry::reset() {
    if (m_timer) g_source_remove(m_timer);
    m_timer = 0;
    m_attempts = 0;
}

gboolean LoadRetry::on_timer(gpointer self) {
    auto* retry = static_cast<LoadRetry*>(self);
    // Cleared before reloading, because returning G_SOURCE_REMOVE ends this source and the reload
    // may call schedule again.
    retry->m_timer = 0;
    retry->retry_now();
    return G_SOURCE_REMOVE;
}

void LoadRetry::on_network_changed(GNetworkMonitor*, gboolean available) {
    // Only a pending retry is brought forward; a page that loaded is left alone.
    if (!available || !m_timer) return;
    g_source_remove(m_timer);
    m_timer = 0;
    retry_now();
}

void LoadRetry::retry_now() {
    ++m_attempts;
    m_reload();
}

}  // namespace tarvenol::gtk
