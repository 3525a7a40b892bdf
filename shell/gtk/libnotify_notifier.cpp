#include "shell/gtk/libnotify_notifier.hpp"

#include <libnotify/notify.h>

#include "shell/gtk/glib_ptr.hpp"

namespace tarvenol::gtk {
namespace {

constexpr char default_sound[] = "message-new-instant";

// The notification has to outlive the post for its click to reach us: libnotify only holds a
// weak link from its bus proxy to it. This reference is dropped when the server reports it closed.
void release_when_closed(NotifyNotification* notification, gpointer) {
    g_signal_handlers_disconnect_by_func(notification, reinterpret_cast<gpointer>(&release_when_closed), nullptr);
    g_object_unref(notification);
}

// Every failure reaches the caller as an error value; libnotify's own warnings would only repeat
// it on the standard error stream.
void drop_log_message(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

Result<std::unique_ptr<LibnotifyNotifier>> LibnotifyNotifier::create(const std::string& app_name, std::string desktop_entry) {
    if (!notify_is_initted() && !notify_init(app_name.c_str())) return fail("libnotify could not be initialised");
    g_log_set_handler("libnotify", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), &drop_log_message, nullptr);
    // Connects libnotify to the service now, on the main thread, before other threads can post.
    // Its bus proxy delivers the server's click signals to the default main context, the main loop.
    std::unique_ptr<LibnotifyNotifier> notifier(new LibnotifyNotifier(app_name, std::move(desktop_entry)));
    notifier->server_interprets_body_markup();
    return notifier;
}

// Asked on every post rather than once, so a server that starts after the program, or is
// replaced by one that handles markup differently, still gets the text it needs.
bool LibnotifyNotifier::server_interprets_body_markup() {
    GList* caps = notify_get_server_caps();
    if (caps) m_connected.store(true, std::memory_order_release);
    bool markup = false;
    for (GList* cap = caps; cap; cap = cap->next)
        if (g_strcmp0(static_cast<const char*>(cap->data), "body-markup") == 0) markup = true;
    g_list_free_full(caps, g_free);
    return markup;
}

LibnotifyNotifier::~LibnotifyNotifier() = default;

Result<> LibnotifyNotifier::show_notification(std::string_view title, std::string_view body) {
    std::unique_lock connecting(m_connecting, std::defer_lock);
    if (!m_connected.load(std::memory_order_acquire)) connecting.lock();

    const std::string summary(title);
    std::string text(body);
    if (server_interprets_body_markup()) {
        GCharPtr escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
        text = escaped.get();
    }

    GObjectPtr<NotifyNotification> notification(notify_notification_new(summary.c_str(), text.c_str(), nullptr));
    notify_notification_set_app_name(notification.get(), m_app_name.c_str());
    notify_notification_set_hint(notification.get(), "sound-name", g_variant_new_string(default_sound));
    if (!m_desktop_entry.empty())
        notify_notification_set_hint(notification.get(), "desktop-entry", g_variant_new_string(m_desktop_entry.c_str()));
    // The default action is a click on the notification itself; servers show no button for it.
    notify_notification_add_action(notification.get(), "default", m_app_name.c_str(),
                                   reinterpret_cast<NotifyActionCallback>(&on_default_action), this, nullptr);

    g_object_ref(notification.get());
    g_signal_connect(notification.get(), "closed", G_CALLBACK(&release_when_closed), nullptr);
    GError* raw_error = nullptr;
    if (!notify_notification_show(notification.get(), &raw_error)) {
        GErrorPtr error(raw_error);
        release_when_closed(notification.get(), nullptr);
        return fail(error ? error->message : "the notification service did not take the notification");
    }
    return {};
}

void LibnotifyNotifier::on_default_action(void*, char*, void* self) {
    auto& notifier = *static_cast<LibnotifyNotifier*>(self);
    if (notifier.m_on_activated) notifier.m_on_activated();
}

}  // namespace tarvenol::gtk
