#pragma once
// The page's standard Notification object: granted without a prompt to the pages the access rules
// allow the notification facility's `notify` for, refused everywhere else, and shown through the
// program's own notifier (the same operation as show_desktop_notification), never by WebKit.
#include <string>

#include <webkit2/webkit2.h>

#include "config/access_table.hpp"
#include "shell/platform_services.hpp"

namespace tarvenol::gtk {

class PageNotifications {
public:
    // Both must outlive every web view served.
    PageNotifications(const AccessTable& access, Notifier& notifier) : m_access(access), m_notifier(notifier) {}

    // Before the context starts its first web process: pages of the allowed origins then find
    // Notification.permission "granted" as soon as they load.
    void grant_on(WebKitWebContext* context);

    // For each window's web view. Every notification and permission request is checked against
    // the access rules with the window's label and the address of the page the view shows.
    void serve(WebKitWebView* view, std::string window_label);

private:
    bool allowed(const std::string& window_label, const char* page_url) const;
    static void on_initialize_permissions(WebKitWebContext* context, PageNotifications* self);
    static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data);
    static gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer data);

    const AccessTable& m_access;
    Notifier& m_notifier;
};

}  // namespace tarvenol::gtk
