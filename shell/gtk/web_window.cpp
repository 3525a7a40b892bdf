/*
 * Builds and drives one GTK top-level window holding a WebKit web view, configured from a
 * WindowSpec and reporting to a WindowOwner. create() makes the object, then build() makes the
 * widgets, connects the signals to member handlers through m_signals, installs the shortcuts and
 * starts loading the start page. From then on the handlers do the work. Page calls arrive as
 * WebKit user messages; they are decoded into a PageCall, answered by the owner and replied to as
 * JSON text. The widget is destroyed either by request_close, after which on_destroy tells the
 * owner, or by the destructor if that never happened.
 */
#include "shell/gtk/web_window.hpp"

#include <cstdio>
#include <vector>

#include "build_settings.hpp"
#include "config/identity.hpp"
#include "config/packaged_address.hpp"
#include "shell/gtk/bridge_protocol.hpp"

namespace tarvenol::gtk {
namespace {

// A test build reports its main-frame loads and its windows' first frames on the standard error
// stream, with the monotonic clock in microseconds, so end-to-end tests can wait for a failed load
// instead of guessing how long one takes and benchmarks can time startup. Release builds print
// nothing.
constexpr bool test_build = build::test_certificate_path[0] != '\0';

// Prints one line per event, as "tarvenol-test: <microseconds> <label> <what> <uri>". A null uri
// prints as an empty field, so callers can pass webkit_web_view_get_uri's result unchecked.
void trace(const std::string& label, const char* what, const char* uri = "") {
    if constexpr (test_build) {
        std::fprintf(stderr, "tarvenol-test: %lld %s %s %s\n", static_cast<long long>(g_get_monotonic_time()),
                     label.c_str(), what, uri ? uri : "");
        std::fflush(stderr);
    }
}

// g_bytes_new_static wraps the image's pixel buffer without copying it, so the pixbuf reads that
// buffer in place and the image must outlive every use of the pixbuf. Rows are tightly packed RGBA
// with 8 bits per channel: a 16×16 icon has a 64-byte rowstride and 1024 bytes in all.
GlibPtr<GdkPixbuf, g_object_unref> pixbuf_of(const RgbaImage& image) {
    GlibPtr<GBytes, g_bytes_unref> pixels(g_bytes_new_static(image.pixels.data(), image.pixels.size()));
    return GlibPtr<GdkPixbuf, g_object_unref>(gdk_pixbuf_new_from_bytes(pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                                        image.width, image.height, image.width * 4));
}

// A remote window loads its location as given. Any other window loads its location appended to the
// packaged origin, so "/index.html" becomes packaged::origin followed by "/index.html".
std::string start_address(const WindowSpec& definition) {
    if (definition.content == WindowContent::Remote) return definition.location;
    // Keys are absolute paths under the packaged root: "/index.html".
    return std::string(packaged::origin) + definition.location;
}

void paint_background(GtkWidget* window, WebKitWebView* view, const std::string& color_text) {
    GdkRGBA color;
    // Text that GDK cannot parse as a colour leaves both the web view and the window with their
    // default backgrounds.
    if (!gdk_rgba_parse(&color, color_text.c_str())) return;
    // The web view's own background shows before the page paints. The CSS rule below colours the
    // window behind it, so neither flashes a different colour.
    webkit_web_view_set_background_color(view, &color);
    // gdk_rgba_to_string turns any accepted spelling, such as a colour name, into rgb()/rgba()
    // form, which the CSS parser accepts.
    GCharPtr css_color(gdk_rgba_to_string(&color));
    const std::string css = std::string("window { background-color: ") + css_color.get() + "; }";
    GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
    // The style context keeps its own reference to the provider, so dropping `provider` at the end
    // of this scope does not remove the rule.
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

PageReply decode_and_handle(WindowOwner& owner, const std::string& label, GVariant* parameters) {
    // Any parameters that are missing or not of the bridge's call type get the same "malformed
    // page call" error as the two checks below. The page still receives a reply.
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge_protocol::call_format)))
        return std::unexpected(nlohmann::json("malformed page call"));
    const char* command = nullptr;
    const char* frame_url = nullptr;
    GVariant* raw_arguments = nullptr;
    // The two &s strings are borrowed from `parameters` and stay valid only while it lives. The
    // variant comes back with its own reference, which `arguments` takes over and releases.
    g_variant_get(parameters, "(&s&sv)", &command, &frame_url, &raw_arguments);
    GlibPtr<GVariant, g_variant_unref> arguments(raw_arguments);

    // The args start as an empty JSON object and are replaced by exactly one of the two branches
    // below. The page origin is derived from the calling frame's URL.
    PageCall call{command, nlohmann::json::object(), label, label, packaged::page_origin_for_url(frame_url)};
    if (g_variant_is_of_type(arguments.get(), G_VARIANT_TYPE_STRING)) {
        // The third argument (false) turns off exceptions. Text that is not JSON comes back as a
        // discarded value instead of throwing.
        auto parsed = nlohmann::json::parse(g_variant_get_string(arguments.get(), nullptr), nullptr, false);
        if (parsed.is_discarded()) return std::unexpected(nlohmann::json("malformed page call"));
        call.args = std::move(parsed);
    } else if (g_variant_is_of_type(arguments.get(), G_VARIANT_TYPE_BYTESTRING)) {
        gsize size = 0;
        // The element size of 1 matches a bytestring ("ay"), and the bytes are copied into the
        // vector before `arguments` is released.
        const auto* bytes = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(arguments.get(), &size, 1));
        call.args = std::vector<std::uint8_t>(bytes, bytes + size);
    } else {
        return std::unexpected(nlohmann::json("malformed page call"));
    }
    return owner.handle_page_call(call);
}

std::string reply_text(const PageReply& reply) {
    constexpr auto replace_bad_utf8 = nlohmann::json::error_handler_t::replace;
    // Compact output (indent -1). The replace handler writes U+FFFD for invalid UTF-8 instead of
    // throwing, so the reply can always be serialized. The text is the value on success and the
    // error value on failure.
    return reply ? reply->dump(-1, ' ', false, replace_bad_utf8) : reply.error().dump(-1, ' ', false, replace_bad_utf8);
}

// One instantiation per member function gives GTK a plain C callback. The closure's data is the
// WebWindow, and returning TRUE marks the key press as handled.
template <void (WebWindow::*Action)()>
gboolean run_shortcut(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer window) {
    (static_cast<WebWindow*>(window)->*Action)();
    return TRUE;
}

}  // namespace

WebWindow::WebWindow(WindowSpec definition, WindowOwner& owner) : m_spec(std::move(definition)), m_owner(owner) {}

Result<std::unique_ptr<WebWindow>> WebWindow::create(WindowSpec definition, WebContext& context, WindowOwner& owner,
                                                     const RgbaImage& icon) {
    // The constructor is private, so `new` is used instead of make_unique. The object must exist
    // at its final address before build() binds `this` into signal handlers, closures and the
    // retry callback.
    std::unique_ptr<WebWindow> window(new WebWindow(std::move(definition), owner));
    window->m_icon = icon;
    window->build(context);
    return window;
}

WebWindow::~WebWindow() {
    // Disconnecting first keeps gtk_widget_destroy below from running on_destroy on a
    // half-destroyed object.
    m_signals.disconnect_all();
    // If on_destroy already ran, the widget is gone and must not be destroyed twice. m_window then
    // drops the extra reference it still holds.
    if (!m_destroyed) gtk_widget_destroy(m_window.get());
}

void WebWindow::build(WebContext& context) {
    // GTK owns top-level windows, so the added reference keeps the GtkWidget object alive while
    // this object may still touch it after a destroy.
    m_window.reset(GTK_WIDGET(g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
    GtkWindow* window = GTK_WINDOW(m_window.get());
    // g_object_ref_sink takes the new view's floating reference, so m_view owns one reference and
    // the container adds its own below.
    m_view.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), nullptr))));

    gtk_window_set_title(window, m_spec.title.c_str());
    if (auto pixbuf = pixbuf_of(m_icon)) gtk_window_set_icon(window, pixbuf.get());
    gtk_window_set_default_size(window, m_spec.width, m_spec.height);
    gtk_window_set_resizable(window, m_spec.resizable);
    // A window the user cannot resize takes its size from its content.
    if (!m_spec.resizable) gtk_widget_set_size_request(GTK_WIDGET(m_view.get()), m_spec.width, m_spec.height);
    if (m_spec.min_size) {
        GdkGeometry geometry{};
        geometry.min_width = m_spec.min_size->first;
        geometry.min_height = m_spec.min_size->second;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_decorated(window, m_spec.decorated);
    gtk_window_set_keep_above(window, m_spec.always_on_top);
    if (m_spec.background_color) paint_background(m_window.get(), m_view.get(), *m_spec.background_color);

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(m_view.get()));
    gtk_widget_show(GTK_WIDGET(m_view.get()));

    // The action must exist before connect_signals, which connects its "activate" signal.
    m_about_action.reset(g_simple_action_new("about", nullptr));
    connect_signals();
    add_shortcuts();
    // Only remote windows retry. For packaged content m_retry stays null, and on_load_failed
    // schedules nothing.
    if (m_spec.content == WindowContent::Remote) m_retry = std::make_unique<LoadRetry>([this] { load_start_page(); });
    // The owner prepares the view before the first load, as WindowOwner requires. The handlers are
    // already connected, so the first load-changed and load-failed events are seen.
    m_owner.prepare_web_view(m_view.get(), m_spec.label);

    load_start_page();
    // Loading starts before the window is shown, so a hidden window still loads its page.
    if (m_spec.visible) show();
}

void WebWindow::connect_signals() {
    GtkWidget* window = m_window.get();
    WebKitWebView* view = m_view.get();
    m_signals.connect<&WebWindow::on_delete>(window, "delete-event", this);
    m_signals.connect<&WebWindow::on_destroy>(window, "destroy", this);
    m_signals.connect<&WebWindow::on_realize>(window, "realize", this);
    m_signals.connect<&WebWindow::on_window_state>(window, "window-state-event", this);
    m_signals.connect<&WebWindow::on_load_changed>(view, "load-changed", this);
    m_signals.connect<&WebWindow::on_load_failed>(view, "load-failed", this);
    m_signals.connect<&WebWindow::on_decide_policy>(view, "decide-policy", this);
    m_signals.connect<&WebWindow::on_create>(view, "create", this);
    m_signals.connect<&WebWindow::on_context_menu>(view, "context-menu", this);
    m_signals.connect<&WebWindow::on_user_message>(view, "user-message-received", this);
    m_signals.connect<&WebWindow::on_about_activated>(m_about_action.get(), "activate", this);
    // The draw handler exists only to trace the first frame, so release builds never connect it.
    if constexpr (test_build) m_signals.connect<&WebWindow::on_draw>(window, "draw", this);
}

void WebWindow::add_shortcuts() {
    struct Shortcut {
        guint key;
        GdkModifierType modifiers;
        GCallback action;
    };
    // The desktop's usual keys for what the application menu does elsewhere. Accelerators match
    // the key's position too, so they work with a Persian keyboard layout active.
    const Shortcut shortcuts[] = {
        {GDK_KEY_q, GDK_CONTROL_MASK, G_CALLBACK(&run_shortcut<&WebWindow::quit>)},
        {GDK_KEY_w, GDK_CONTROL_MASK, G_CALLBACK(&run_shortcut<&WebWindow::request_close>)},
        {GDK_KEY_F11, GdkModifierType(0), G_CALLBACK(&run_shortcut<&WebWindow::toggle_fullscreen>)},
    };
    m_shortcuts.reset(gtk_accel_group_new());
    for (const Shortcut& shortcut : shortcuts)
        gtk_accel_group_connect(m_shortcuts.get(), shortcut.key, shortcut.modifiers, GTK_ACCEL_VISIBLE,
                                g_cclosure_new(shortcut.action, this, nullptr));
    gtk_window_add_accel_group(GTK_WINDOW(m_window.get()), m_shortcuts.get());
}

void WebWindow::load_start_page() { webkit_web_view_load_uri(m_view.get(), start_address(m_spec).c_str()); }

void WebWindow::place_in_work_area() {
    GdkDisplay* display = gtk_widget_get_display(m_window.get());
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // Without a primary monitor the first one is used. With no monitor at all, the window keeps
    // the position the window manager gives it.
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // Centres the spec's size inside the work area, which excludes panels. For a work area at y=27
    // measuring 1920×1053 and an 800×600 window, the window goes to (560, 253), because
    // (1920−800)/2=560 and 27+(1053−600)/2=27+226.
    gtk_window_move(GTK_WINDOW(m_window.get()), area.x + (area.width - m_spec.width) / 2,
                    area.y + (area.height - m_spec.height) / 2);
}

void WebWindow::show() {
    // Centring happens only before the window is first realized. Showing it again after a hide
    // keeps wherever it was.
    if (m_spec.centered && !gtk_widget_get_realized(m_window.get())) place_in_work_area();
    gtk_widget_show(m_window.get());
}

void WebWindow::hide() { gtk_widget_hide(m_window.get()); }

void WebWindow::unminimize() { gtk_window_deiconify(GTK_WINDOW(m_window.get())); }

void WebWindow::focus() {
    // Presenting would also show a hidden window; focusing one is not showing it.
    if (!gtk_widget_get_visible(m_window.get())) return;
    gtk_window_present_with_time(GTK_WINDOW(m_window.get()), GDK_CURRENT_TIME);
}

void WebWindow::request_close() {
    // A handler that returns CloseAction::Prevent turns the request into nothing. Otherwise
    // destroying the widget runs on_destroy, which tells the owner, and the owner may then delete
    // this object.
    if (m_spec.on_close_requested && m_spec.on_close_requested() == CloseAction::Prevent) return;
    gtk_widget_destroy(m_window.get());
}

void WebWindow::quit() { m_owner.quit(); }

void WebWindow::toggle_fullscreen() {
    // m_fullscreen follows window-state-event instead of this toggle, so fullscreen changes made
    // by the window manager are counted too.
    if (m_fullscreen)
        gtk_window_unfullscreen(GTK_WINDOW(m_window.get()));
    else
        gtk_window_fullscreen(GTK_WINDOW(m_window.get()));
}

void WebWindow::show_about() {
    auto logo = pixbuf_of(m_icon);
    const std::string title = std::string("About ") + identity::product_name;
    // The dialog's logo is a pixbuf over m_icon's pixels, built the same way as the window icon.
    gtk_show_about_dialog(GTK_WINDOW(m_window.get()), "program-name", identity::product_name, "version",
                          identity::version_text, "logo", logo.get(), "title", title.c_str(), nullptr);
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*) {
    request_close();
    // TRUE stops GTK's default destroy, so the close button also goes through request_close and
    // the spec's handler.
    return TRUE;
}

void WebWindow::on_destroy(GtkWidget*) {
    // The flag tells the destructor the widget is already gone. Resetting the retry stops any
    // scheduled reload from reaching a destroyed view. The owner is told last, because it may
    // delete this object once the signal returns.
    m_destroyed = true;
    m_retry.reset();
    m_owner.window_destroyed(m_spec.label);
}

void WebWindow::on_realize(GtkWidget*) {
    // Runs at realize, when the window has its GdkWindow, and hands the spec's minimizable and
    // maximizable flags to compat::set_window_functions.
    compat::set_window_functions(GTK_WINDOW(m_window.get()), m_spec.minimizable, m_spec.maximizable);
}

gboolean WebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event) {
    m_fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    // FALSE lets other handlers and GTK's default handling see the state change too.
    return FALSE;
}

void WebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) {
        // A new load clears the failure mark of the previous one.
        m_load_failed = false;
        const char* uri = webkit_web_view_get_uri(view);
        trace(m_spec.label, "load-started", uri);
        if (m_spec.on_page_load) m_spec.on_page_load(PageLoadEvent::Started, uri ? uri : "");
    } else if (event == WEBKIT_LOAD_FINISHED) {
        const char* uri = webkit_web_view_get_uri(view);
        // A failed load still ends with FINISHED under the failed address. In that case it only
        // traces: no page-load hook runs, the retry is not reset, and m_ever_loaded stays as it
        // was.
        if (m_load_failed) {
            trace(m_spec.label, "load-ended-failed", uri);
            return;
        }
        trace(m_spec.label, "load-finished", uri);
        m_ever_loaded = true;
        // A successful load ends any pending retries of the start page.
        if (m_retry) m_retry->reset();
        if (m_spec.on_page_load) m_spec.on_page_load(PageLoadEvent::Finished, uri ? uri : "");
    }
}

gboolean WebWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error) {
    m_load_failed = true;
    trace(m_spec.label, "load-failed", uri);
    // A load replaced by another one, or stopped on purpose, is no failure to recover from.
    const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                           g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    // Until a first page has loaded there is nothing on screen but the splash; after that a failed
    // navigation leaves the page that was already there.
    if (!cancelled && !m_ever_loaded && m_retry) m_retry->schedule();
    // No error page: WebKit's own would finish loading under the failed address.
    return TRUE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    // Other policy decisions return FALSE and get WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    m_owner.open_in_browser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    // Ignoring the decision keeps the link from opening inside this window after it went to the
    // browser.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* WebWindow::on_create(WebKitWebView*, WebKitNavigationAction* action) {
    m_owner.open_in_browser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    // Returning no widget means WebKit creates no new view; the address goes to the browser
    // instead.
    return nullptr;
}

gboolean WebWindow::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*) {
    const std::string label = std::string("About ") + identity::product_name;
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(m_about_action.get()),
                                                                               label.c_str(), nullptr));
    // FALSE lets WebKit show the menu with the separator and the About item added at the end.
    return FALSE;
}

gboolean WebWindow::on_user_message(WebKitWebView*, WebKitUserMessage* message) {
    // Messages under other names return FALSE and are left to other handlers.
    if (g_strcmp0(webkit_user_message_get_name(message), bridge_protocol::call_message_name) != 0) return FALSE;
    const PageReply reply = decode_and_handle(m_owner, m_spec.label, webkit_user_message_get_parameters(message));
    const std::string text = reply_text(reply);
    // Every message with the call name is answered, malformed ones included, with a success flag
    // and the JSON text. This keeps the page from waiting forever.
    webkit_user_message_send_reply(
        message, webkit_user_message_new(bridge_protocol::call_message_name,
                                         g_variant_new(bridge_protocol::reply_format, reply.has_value(), text.c_str())));
    return TRUE;
}

void WebWindow::on_about_activated(GSimpleAction*, GVariant*) { show_about(); }

gboolean WebWindow::on_draw(GtkWidget*, cairo_t*) {
    // Only the first draw is traced. FALSE lets drawing continue normally.
    if (!m_drawn_once) trace(m_spec.label, "first-frame");
    m_drawn_once = true;
    return FALSE;
}

}  // namespace tarvenol::gtk
