#pragma once
// Where the GTK backend depends on a particular WebKitGTK or GTK release. Everything else calls
// the libraries straight.
#include <cstdlib>
#include <filesystem>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Request bodies and headers of custom-scheme requests (2.40), typed arrays in JSC (2.38), user
// messages between web process and view (2.28).
static_assert(WEBKIT_CHECK_VERSION(2, 40, 0), "the GTK backend needs WebKitGTK 2.40 or later (API 4.1)");

namespace tarvenol::gtk::compat {

// WebKitGTK 2.42 and later hand frames from the web process over as DMA buffers. Without a GPU
// render node (virtual machines, Xvfb) that path shows nothing at all, and WebKit does not fall
// back by itself, so the program asks for the shared-memory path there. Must run before WebKit
// starts its first process; an explicit setting in the environment wins.
inline void choose_frame_transport() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD")) return;
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

// The 4.1 API names the web-process extension directory on the context; the 6.0 API renamed the
// extension point, which this backend does not target.
inline void set_web_extensions_directory(WebKitWebContext* context, const char* directory) {
    webkit_web_context_set_web_extensions_directory(context, directory);
}

// Trusting one certificate for one host lives on the context in 4.1 (on the network session in 6.0).
inline void allow_certificate_for_host(WebKitWebContext* context, GTlsCertificate* certificate, const char* host) {
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, host);
}

// GTK 3 has no per-window switch for the minimise and maximise buttons; the window manager reads
// the allowed functions from the realised GDK window instead.
inline void set_window_functions(GtkWindow* window, bool minimizable, bool maximizable) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk_window) return;
    int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
    if (gtk_window_get_resizable(window)) functions |= GDK_FUNC_RESIZE;
    if (minimizable) functions |= GDK_FUNC_MINIMIZE;
    if (maximizable) functions |= GDK_FUNC_MAXIMIZE;
    gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(functions));
}

}  // namespace tarvenol::gtk::compat
