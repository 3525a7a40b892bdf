// The floor the program's figures are measured against: a bare GTK window with one WebKitGTK web
// view, nothing else. It loads the page it is given, trusts the test certificate for localhost,
// answers the page's `bridge` script messages at once with a fixed reply and no checks, and reports
// its first frame and finished load on the standard error stream with the monotonic clock, in the
// program's own test-build format.
//
//   startup_bare_webview URL CERTIFICATE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

void trace(const char* what, const char* uri = "") {
    std::fprintf(stderr, "tarvenol-test: %lld floor %s %s\n", static_cast<long long>(g_get_monotonic_time()), what, uri);
    std::fflush(stderr);
}

gboolean on_draw(GtkWidget*, cairo_t*, gpointer drawn) {
    if (!*static_cast<bool*>(drawn)) trace("first-frame");
    *static_cast<bool*>(drawn) = true;
    return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) trace("load-finished", webkit_web_view_get_uri(view));
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    JSCValue* value = jsc_value_new_from_json(jsc_value_get_context(message), R"({"platform":"linux","version":"0.1.2"})");
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s URL CERTIFICATE\n", argv[0]);
        return 2;
    }
    // The same frame transport the program picks on a machine without a GPU render node.
    std::error_code none;
    bool render_node = false;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", none))
        render_node = render_node || entry.path().filename().string().starts_with("renderD");
    if (!render_node) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);

    gtk_init(nullptr, nullptr);
    WebKitWebContext* context = webkit_web_context_new();
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(argv[2], &error);
    if (!certificate) {
        std::fprintf(stderr, "%s\n", error->message);
        return 1;
    }
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, "localhost");

    WebKitUserContentManager* scripts = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(scripts, "bridge", nullptr);
    g_signal_connect(scripts, "script-message-with-reply-received::bridge", G_CALLBACK(on_bridge_message), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 820);
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", scripts, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    bool drawn = false;
    g_signal_connect(window, "draw", G_CALLBACK(on_draw), &drawn);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(view, argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
