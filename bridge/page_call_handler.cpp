/*
 * Gates each page call on the access table before the command table sees it. Every failure,
 * whether returned or thrown, becomes a rejection holding a JSON string.
 */
#include "bridge/page_call_handler.hpp"

#include <exception>

#include "bridge/dispatch.hpp"
#include "config/access_check.hpp"

namespace tarvenol {
namespace {

PageReply rejected(std::string text) { return std::unexpected(nlohmann::json(std::move(text))); }

}  // namespace

PageReply handle_page_call(const PageCall& call, CommandContext& context, const AccessTable& access) {
    try {
        auto granted = check_access(access, call.command, call.window_label, call.webview_label, call.origin);
        // Only whether the check passed matters here; the matching grants it returns are not
        // consulted.
        if (!granted) return rejected(std::move(granted.error()));
        auto result = dispatch_command(call.command, call.args, context);
        if (!result) return rejected(std::move(result.error()));
        return std::move(*result);
    } catch (const std::exception& error) {
        return rejected(error.what());
    } catch (...) {
        return rejected("command " + call.command + " failed");
    }
}

// Captures both by reference, so nothing is copied into the handler.
PageCallHandler page_call_handler(CommandContext& context, const AccessTable& access) {
    return [&context, &access](const PageCall& call) { return handle_page_call(call, context, access); };
}

}  // namespace tarvenol
