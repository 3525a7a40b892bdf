// The bridge's half inside the web process. Into every frame's window, before the page's own
// scripts run, it puts `tarvenol.invoke(command, args)`; each call goes to the program tagged with
// the address of the frame it was made in, read by this extension and never taken from the page.
//
// A function made for one document may be kept by script after its frame has moved on to another
// document, so each function is bound to the document it was made for: called later, it names no
// address at all and the program refuses it. A call whose document goes away while the program
// answers it is dropped: that page is gone.
#include <cstdint>
#include <string>

#include <webkit2/webkit-web-extension.h>

#include "shell/gtk/bridge_protocol.hpp"

namespace {

namespace protocol = tarvenol::gtk::bridge_protocol;

// Runs once per document, in the page's own world. It keeps its own references to the built-ins
// it needs, so a page that replaces JSON or Promise later cannot change what the bridge sends.
constexpr char installer_source[] = R"JS(
(function (send, name) {
  'use strict';
  const stringify = JSON.stringify, PromiseType = Promise, ArrayBufferType = ArrayBuffer,
        Uint8ArrayType = Uint8Array, isView = ArrayBuffer.isView, toText = String;
  function payloadOf(args) {
    if (args instanceof ArrayBufferType) return new Uint8ArrayType(args);
    if (isView(args)) return new Uint8ArrayType(args.buffer, args.byteOffset, args.byteLength);
    if (args === undefined) return '{}';
    const text = stringify(args);
    return text === undefined ? 'null' : text;
  }
  function invoke(command, args) {
    return new PromiseType(function (resolve, reject) {
      send(toText(command), payloadOf(args), resolve, reject);
    });
  }
  Object.defineProperty(window, name, {value: Object.freeze({invoke: invoke})});
})
)JS";

GQuark document_quark() { return g_quark_from_static_string("tarvenol-document"); }

std::uint64_t current_document(WebKitFrame* frame) {
    return static_cast<std::uint64_t>(GPOINTER_TO_SIZE(g_object_get_qdata(G_OBJECT(frame), document_quark())));
}

// What one `invoke` function was made for.
struct Binding {
    GWeakRef page;
    GWeakRef frame;
    std::uint64_t document;
};

struct PendingCall {
    GWeakRef frame;
    std::uint64_t document;  // 0: the function's document was gone already when it was called
    JSCValue* resolve;
    JSCValue* reject;
};

void free_binding(gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    g_weak_ref_clear(&binding->page);
    g_weak_ref_clear(&binding->frame);
    delete binding;
}

void free_pending(PendingCall* pending) {
    g_weak_ref_clear(&pending->frame);
    g_object_unref(pending->resolve);
    g_object_unref(pending->reject);
    delete pending;
}

// The frame's address while it still shows the document, else "" (which no access rule allows).
std::string caller_address(WebKitFrame* frame, std::uint64_t document) {
    if (!frame || current_document(frame) != document) return {};
    const char* uri = webkit_frame_get_uri(frame);
    return uri ? uri : "";
}

GVariant* payload_variant(JSCValue* payload) {
    if (jsc_value_is_typed_array(payload)) {
        gsize size = jsc_value_typed_array_get_size(payload);
        gpointer data = jsc_value_typed_array_get_data(payload, nullptr);
        return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data, size, 1);
    }
    char* text = jsc_value_to_string(payload);
    GVariant* variant = g_variant_new_take_string(text);
    return variant;
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<PendingCall*>(data);
    WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr);
    auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&pending->frame));
    const bool caller_still_there =
        pending->document == 0 || (frame && current_document(frame) == pending->document);
    if (reply && caller_still_there) {
        GVariant* parameters = webkit_user_message_get_parameters(reply);
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::reply_format))) {
            gboolean fulfilled = FALSE;
            const char* json = nullptr;
            g_variant_get(parameters, "(b&s)", &fulfilled, &json);
            JSCValue* settle = fulfilled ? pending->resolve : pending->reject;
            JSCValue* value = jsc_value_new_from_json(jsc_value_get_context(settle), json);
            JSCValue* ignored = jsc_value_function_call(settle, JSC_TYPE_VALUE, value, G_TYPE_NONE);
            g_object_unref(ignored);
            g_object_unref(value);
        }
    }
    if (frame) g_object_unref(frame);
    if (reply) g_object_unref(reply);
    free_pending(pending);
}

// send(command, payload, resolve, reject), called by the installed `invoke` only.
void send_call(GPtrArray* arguments, gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    if (arguments->len != 4) return;
    auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&binding->page));
    if (!page) return;
    auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&binding->frame));
    const std::string address = caller_address(frame, binding->document);

    char* command = jsc_value_to_string(static_cast<JSCValue*>(arguments->pdata[0]));
    WebKitUserMessage* message = webkit_user_message_new(
        protocol::call_message_name,
        g_variant_new(protocol::call_format, command, address.c_str(),
                      payload_variant(static_cast<JSCValue*>(arguments->pdata[1]))));
    g_free(command);

    const bool bound_document_shown = frame && current_document(frame) == binding->document;
    auto* pending = new PendingCall{{}, bound_document_shown ? binding->document : 0,
                                    JSC_VALUE(g_object_ref(arguments->pdata[2])),
                                    JSC_VALUE(g_object_ref(arguments->pdata[3]))};
    g_weak_ref_init(&pending->frame, frame);
    webkit_web_page_send_message_to_view(page, message, nullptr, &on_reply, pending);
    if (frame) g_object_unref(frame);
    g_object_unref(page);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    static std::uint64_t documents_seen = 0;
    const std::uint64_t document = ++documents_seen;
    g_object_set_qdata(G_OBJECT(frame), document_quark(), GSIZE_TO_POINTER(document));

    auto* binding = new Binding{{}, {}, document};
    g_weak_ref_init(&binding->page, page);
    g_weak_ref_init(&binding->frame, frame);

    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* send = jsc_value_new_function_variadic(context, nullptr, G_CALLBACK(&send_call), binding, &free_binding,
                                                     G_TYPE_NONE);
    JSCValue* installer = jsc_context_evaluate(context, installer_source, -1);
    JSCValue* name = jsc_value_new_string(context, protocol::entry_point_name);
    JSCValue* installed = jsc_value_function_call(installer, JSC_TYPE_VALUE, send, JSC_TYPE_VALUE, name, G_TYPE_NONE);
    // A page cannot have run anything yet; should installing ever fail, that frame has no bridge.
    jsc_context_clear_exception(context);
    g_object_unref(installed);
    g_object_unref(name);
    g_object_unref(installer);
    g_object_unref(send);
    g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(&on_window_object_cleared),
                     nullptr);
}
