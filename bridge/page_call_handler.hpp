#pragma once
// The one entry point for calls from pages: the shell hands every call here, on the main thread,
// and sends back the reply it gets, exactly once.
#include "bridge/command_context.hpp"
#include "config/access_table.hpp"
#include "shell/shell.hpp"

namespace tarvenol {

// Runs the access check first ("Command <name> not allowed by ACL", and nothing runs), then the
// command table. Fulfilled with the command's result, or rejected with its error as a JSON string.
// Never throws.
PageReply handle_page_call(const PageCall& call, CommandContext& context, const AccessTable& access);

// The handler to install with Shell::set_page_call_handler. `context` and `access` must outlive it.
PageCallHandler page_call_handler(CommandContext& context, const AccessTable& access);

}  // namespace tarvenol
