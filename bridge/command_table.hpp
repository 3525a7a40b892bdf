#pragma once
// The twelve native commands the page may call: each one's name, its argument keys in the order
// they are decoded, and the operation behind it.
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "bridge/argument_decoding.hpp"
#include "bridge/command_context.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tarvenol {

struct CommandSpec {
    std::string_view name;
    std::vector<std::string_view> argument_keys;  // decoded in this order; the first fault decides
    // Decodes the arguments, runs the operation and encodes its result (null when it has none).
    std::function<Result<json::OrderedValue>(const CommandArguments&, CommandContext&)> run;
};

std::span<const CommandSpec> command_table();

// Exact, case-sensitive match; nullptr when the table has no such command.
const CommandSpec* find_command(std::string_view name);

}  // namespace tarvenol
