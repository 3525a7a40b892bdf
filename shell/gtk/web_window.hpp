#pragma once
// One top-level window with its web view: how it looks (from its WindowSpec), its page-load
// events with the final address, its close requests, keyboard shortcuts, context menu, requests
// for new windows, and the page calls that arrive from the bridge's web-process extension.
#include <memory>
#include <string>
#include <string_view>

#include "config/builtin_images.hpp"
#include "shell/gtk/compat.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/load_retry.hpp"
#include "shell/gtk/signal.hpp"
#include "shell/gtk/web_context.hpp"
#include "shell/shell.hpp"

namespace tarvenol::gtk {

// What a window needs from the shell that owns it. All calls come on the main thread.
class WindowOwner {
public:
    // Once per window, before its web view loads anything.
    virtual void prepare_web_view(WebKitWebView* view, const std::string& label) = 0;
    virtual PageReply handle_page_call(const PageCall& call) = 0;
    virtual void open_in_browser(const std::string& url) = 0;
    virtual void quit() = 0;
    // The window is gone; its object may be deleted once the current signal has returned.
    virtual void window_destroyed(std::string_view label) = 0;

protected:
    ~WindowOwner() = default;
};

class WebWindow {
public:
    static Result<std::unique_ptr<WebWindow>> create(WindowSpec definition, WebContext& context, WindowOwner& owner,
                                                     const RgbaImage& icon);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    const std::string& label() const { return m_spec.label; }
    void show();
    void hide();
    void unminimize();
    void focus();
    // A close request as the close button makes it: the window's handler may turn it into nothing.
    void request_close();

private:
    WebWindow(WindowSpec definition, WindowOwner& owner);
    void build(WebContext& context);
    void connect_signals();
    void add_shortcuts();
    void load_start_page();
    void place_in_work_area();
    void show_about();
    void toggle_fullscreen();
    void quit();

    gboolean on_delete(GtkWidget*, GdkEvent*);
    void on_destroy(GtkWidget*);
    void on_realize(GtkWidget*);
    gboolean on_window_state(GtkWidget*, GdkEventWindowState* event);
    void on_load_changed(WebKitWebView*, WebKitLoadEvent event);
    gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error);
    gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action);
    gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*);
    gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message);
    void on_about_activated(GSimpleAction*, GVariant*);
    gboolean on_draw(GtkWidget*, cairo_t*);  // test builds only

    WindowSpec m_spec;
    WindowOwner& m_owner;
    RgbaImage m_icon{};
    GlibPtr<GtkWidget, g_object_unref> m_window;  // a reference beside GTK's own, dropped after destroy
    GObjectPtr<WebKitWebView> m_view;
    GObjectPtr<GtkAccelGroup> m_shortcuts;
    GObjectPtr<GSimpleAction> m_about_action;
    std::unique_ptr<LoadRetry> m_retry;
    bool m_destroyed = false;
    bool m_fullscreen = false;
    // Set between a failed load and its end: that load's FINISHED carries the failed address and
    // must not pass for a finished page.
    bool m_load_failed = false;
    bool m_ever_loaded = false;
    bool m_drawn_once = false;
    SignalConnections m_signals;
};

}  // namespace tarvenol::gtk
