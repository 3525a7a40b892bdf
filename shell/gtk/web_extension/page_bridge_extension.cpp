// The bridge's half inside the web process. Into every frame's window, before the page's own
// scripts run, it puts `tarvenol.invoke(command, args)`; each call goes to the program tagged with
// the address of the frame it was made in, read by this extension and never taken from the page.
//
// A function made for one document may be kept by script after its frame has moved on to another
// document, so each function is bound to the document it was made for: called later, it names no
// address at all and the program refuses it. A call whose document goes away while the program
// answers it is dropped: that page is gone.
#include <cstdint>
#include <memory>

#include <webkit2/webkit-web-extension.h>

#include "shell/gtk/bridge_protocol.hpp"
#include "shell/gtk/glib_ptr.hpp"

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

template <class T>
using Ref = tarvenol::gtk::GObjectPtr<T>;

// The frame `weak` names, if it still exists and still shows `document`.
Ref<WebKitFrame> frame_showing(GWeakRef* weak, std::uint64_t document) {
    Ref<WebKitFrame> frame(static_cast<WebKitFrame*>(g_weak_ref_get(weak)));
    const bool shows_it =
        frame && GPOINTER_TO_SIZE(g_object_get_qdata(G_OBJECT(frame.get()), document_quark())) == document;
    return shows_it ? std::move(frame) : nullptr;
}

// What one `invoke` function was made for.
struct Binding {
    GWeakRef page;
    GWeakRef frame;
    std::uint64_t document;

    Binding(WebKitWebPage* page_object, WebKitFrame* frame_object, std::uint64_t shown) : document(shown) {
        g_weak_ref_init(&page, page_object);
        g_weak_ref_init(&frame, frame_object);
    }
    ~Binding() {
        g_weak_ref_clear(&page);
        g_weak_ref_clear(&frame);
    }
};

struct PendingCall {
    GWeakRef frame;
    std::uint64_t document;  // 0: the function's document was gone already when it was called
    Ref<JSCValue> resolve;
    Ref<JSCValue> reject;

    PendingCall(WebKitFrame* frame_object, std::uint64_t shown, JSCValue* on_fulfilled, JSCValue* on_rejected)
        : document(shown),
          resolve(JSC_VALUE(g_object_ref(on_fulfilled))),
          reject(JSC_VALUE(g_object_ref(on_rejected))) {
        g_weak_ref_init(&frame, frame_object);
    }
    ~PendingCall() { g_weak_ref_clear(&frame); }
};

GVariant* payload_variant(JSCValue* payload) {
    if (jsc_value_is_typed_array(payload))
        return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, jsc_value_typed_array_get_data(payload, nullptr),
                                         jsc_value_typed_array_get_size(payload), 1);
    return g_variant_new_take_string(jsc_value_to_string(payload));
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
    Ref<WebKitUserMessage> reply(webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr));
    const bool caller_still_there = pending->document == 0 || frame_showing(&pending->frame, pending->document);
    if (!reply || !caller_still_there) return;
    GVariant* parameters = webkit_user_message_get_parameters(reply.get());
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::reply_format))) return;
    gboolean fulfilled = FALSE;
    const char* json = nullptr;
    g_variant_get(parameters, "(b&s)", &fulfilled, &json);
    JSCValue* settle = fulfilled ? pending->resolve.get() : pending->reject.get();
    Ref<JSCValue> value(jsc_value_new_from_json(jsc_value_get_context(settle), json));
    Ref<JSCValue> ignored(jsc_value_function_call(settle, JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
}

// send(command, payload, resolve, reject), called by the installed `invoke` only.
void send_call(GPtrArray* arguments, gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    if (arguments->len != 4) return;
    Ref<WebKitWebPage> page(static_cast<WebKitWebPage*>(g_weak_ref_get(&binding->page)));
    if (!page) return;
    Ref<WebKitFrame> frame = frame_showing(&binding->frame, binding->document);
    const char* address = frame ? webkit_frame_get_uri(frame.get()) : nullptr;

    tarvenol::gtk::GCharPtr command(jsc_value_to_string(static_cast<JSCValue*>(arguments->pdata[0])));
    WebKitUserMessage* message = webkit_user_message_new(
        protocol::call_message_name, g_variant_new(protocol::call_format, command.get(), address ? address : "",
                                                   payload_variant(static_cast<JSCValue*>(arguments->pdata[1]))));
    auto* pending = new PendingCall(frame.get(), frame ? binding->document : 0,
                                    static_cast<JSCValue*>(arguments->pdata[2]),
                                    static_cast<JSCValue*>(arguments->pdata[3]));
    webkit_web_page_send_message_to_view(page.get(), message, nullptr, &on_reply, pending);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    static std::uint64_t documents_seen = 0;
    const std::uint64_t document = ++documents_seen;
    g_object_set_qdata(G_OBJECT(frame), document_quark(), GSIZE_TO_POINTER(document));

    Ref<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    Ref<JSCValue> send(jsc_value_new_function_variadic(
        context.get(), nullptr, G_CALLBACK(&send_call), new Binding(page, frame, document),
        [](gpointer binding) { delete static_cast<Binding*>(binding); }, G_TYPE_NONE));
    Ref<JSCValue> installer(jsc_context_evaluate(context.get(), installer_source, -1));
    Ref<JSCValue> name(jsc_value_new_string(context.get(), protocol::entry_point_name));
    Ref<JSCValue> installed(jsc_value_function_call(installer.get(), JSC_TYPE_VALUE, send.get(), JSC_TYPE_VALUE,
                                                    name.get(), G_TYPE_NONE));
    // A page cannot have run anything yet; should installing ever fail, that frame has no bridge.
    jsc_context_clear_exception(context.get());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(&on_window_object_cleared),
                     nullptr);
}
