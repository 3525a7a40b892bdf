#pragma once
// The messages between the bridge's web-process extension and the program, shared by both sides.
//
// A page calls `tarvenol.invoke(command, args)`. The extension sends one message to the web view:
//   name  call_message_name
//   body  (s command, s frame_url, v arguments)
//         frame_url: the current address of the frame whose `invoke` was called, or "" when that
//                    frame no longer shows the document the function was made for;
//         arguments: "s", the arguments as JSON text, or "ay", a raw byte body.
// The program answers every call exactly once:
//   body  (b fulfilled, s json): the value the page's promise is resolved or rejected with.

namespace tarvenol::gtk::bridge_protocol {

inline constexpr char call_message_name[] = "tarvenol-invoke";
inline constexpr char call_format[] = "(ssv)";
inline constexpr char reply_format[] = "(bs)";

// The one name the bridge adds to every page: `window.tarvenol`, an object with only `invoke`.
inline constexpr char entry_point_name[] = "tarvenol";

}  // namespace tarvenol::gtk::bridge_protocol
