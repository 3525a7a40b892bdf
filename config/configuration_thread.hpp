#pragma once
// Building the built-in configuration on a thread of its own with an 8 MiB stack; the caller only
// waits for it. Startup prints its own messages from the failure kinds below.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>

#include "config/builtin_configuration.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr std::size_t configuration_thread_stack_size = 8 * 1024 * 1024;

struct ConfigurationThreadFailure {
    enum class Kind {
        ThreadNotCreated,  // text: the system's error, e.g. "Resource temporarily unavailable (os error 11)"
        BuildFailed,       // text: the build's own error
    };
    Kind kind;
    std::string text;
};

using ConfigurationBuilder = std::function<Result<BuiltinConfiguration>()>;

// Runs `builder` (the real build unless a test gives another) on a new thread with the 8 MiB
// stack and waits for it.
std::expected<BuiltinConfiguration, ConfigurationThreadFailure> build_configuration_on_thread(
    const ConfigurationBuilder& builder = build_builtin_configuration);

// Runs `work` on a new thread with exactly `stack_size` bytes of stack and joins it. Fails with the
// system's error text if the thread cannot be created; an exception from `work` is rethrown here.
Result<> run_on_thread_with_stack(std::size_t stack_size, const std::function<void()>& work);

}  // namespace tarvenol
