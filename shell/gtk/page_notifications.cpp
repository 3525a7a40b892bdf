#include "shell/gtk/page_notifications.hpp"

#include <string_view>
#include <vector>

#include "config/access_check.hpp"
#include "config/access_rules.hpp"
#include "config/packaged_address.hpp"
#include "services/system_notification.hpp"

namespace tarvenol::gtk {
namespace {

// The operation the page's Notification constructor stands for in the access rules.
constexpr char notify_operation[] = "plugin:notification|notify";

struct ServedView {
    PageNotifications* notifications;
    std::string window_label;
};

// Origins a page can have that the rules could grant: the packaged pages' origin, and each remote
// origin the capability names ("https://host/*" stands for the origin "https://host").
std::vector<std::string> candidate_origins() {
    std::vector<std::string> origins{packaged::origin};
    for (std::string pattern : application_access_rules().capability.remote_origins) {
        if (pattern.ends_with("/*")) pattern.resize(pattern.size() - 2);
        origins.push_back(std::move(pattern));
    }
    return origins;
}

}  // namespace

bool PageNotifications::allowed(const std::string& window_label, const char* page_url) const {
    if (!page_url) return false;
    const PageOrigin origin = packaged::page_origin_for_url(page_url);
    return check_access(m_access, notify_operation, window_label, window_label, origin).has_value();
}

void PageNotifications::grant_on(WebKitWebContext* context) {
    g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(&on_initialize_permissions), this);
}

// The grant is per origin while the rules are per window too; an origin is granted when any of the
// program's windows may use it, and serve() still checks the window of every notification.
void PageNotifications::on_initialize_permissions(WebKitWebContext* context, PageNotifications* self) {
    GList* granted = nullptr;
    for (const auto& origin : candidate_origins()) {
        const std::string page = origin + "/";
        if (!self->allowed("main", page.c_str()) && !self->allowed("splash", page.c_str())) continue;
        granted = g_list_prepend(granted, webkit_security_origin_new_for_uri(page.c_str()));
    }
    webkit_web_context_initialize_notification_permissions(context, granted, nullptr);
    g_list_free_full(granted, reinterpret_cast<GDestroyNotify>(&webkit_security_origin_unref));
}

void PageNotifications::serve(WebKitWebView* view, std::string window_label) {
    auto* served = new ServedView{this, std::move(window_label)};
    auto forget = [](gpointer data, GClosure*) { delete static_cast<ServedView*>(data); };
    g_signal_connect_data(view, "permission-request", G_CALLBACK(&on_permission_request), served, forget,
                          GConnectFlags{});
    g_signal_connect_data(view, "show-notification", G_CALLBACK(&on_show_notification),
                          new ServedView{*served}, forget, GConnectFlags{});
}

gboolean PageNotifications::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                                  gpointer data) {
    if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;  // not ours to answer
    const auto* served = static_cast<ServedView*>(data);
    if (served->notifications->allowed(served->window_label, webkit_web_view_get_uri(view)))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

// Always handled here: returning FALSE would let WebKit post the notification itself, past both
// the access rules and the program's notifier.
gboolean PageNotifications::on_show_notification(WebKitWebView* view, WebKitNotification* notification,
                                                 gpointer data) {
    const auto* served = static_cast<ServedView*>(data);
    if (!served->notifications->allowed(served->window_label, webkit_web_view_get_uri(view))) return TRUE;
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    // The page's Notification object has nowhere to report a failure to, so none is reported.
    (void)show_system_notification(served->notifications->m_notifier, title ? title : "", body ? body : "");
    return TRUE;
}

}  // namespace tarvenol::gtk
