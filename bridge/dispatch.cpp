/*
 * Looks up the called name in the command table and runs it. A missing command, or anything the
 * lookup or the operation throws, becomes the error text the page receives.
 */
#include "bridge/dispatch.hpp"

#include <exception>
#include <string>

#include "bridge/command_table.hpp"

namespace tarvenol {

Result<json::OrderedValue> dispatch_command(std::string_view name, const CommandArguments& arguments,
                                            CommandContext& context) {
    try {
        const CommandSpec* command = find_command(name);
        if (!command) return fail("Command " + std::string(name) + " not found");
        return command->run(arguments, context);
    } catch (const std::exception& error) {
        return fail(error.what());
    } catch (...) {
        return fail("command " + std::string(name) + " failed");
    }
}

}  // namespace tarvenol
