#pragma once
#include <string_view>

#include "bridge/argument_decoding.hpp"
#include "bridge/command_context.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tarvenol {

// Runs one call through the command table: the result as JSON (keys in declared order), or the
// exact text the page receives as the rejection: "Command <name> not found", an argument
// rejection, or the operation's own error. Nothing thrown inside escapes; it becomes the error.
Result<json::OrderedValue> dispatch_command(std::string_view name, const CommandArguments& arguments,
                                            CommandContext& context);

}  // namespace tarvenol
