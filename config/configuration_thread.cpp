/*
 * Runs configuration work on a dedicated, joined thread with a chosen stack size and carries any
 * exception back to the caller. build_configuration_on_thread wraps a builder so that a thread
 * failure and a build failure come back as distinct failure kinds.
 */
#include "config/configuration_thread.hpp"

#include <pthread.h>

#include <exception>
#include <optional>

#include "support/io_error.hpp"

namespace tarvenol {
namespace {

struct ThreadWork {
    const std::function<void()>* work;
    std::exception_ptr error;
};

void* thread_main(void* argument) {
    auto* state = static_cast<ThreadWork*>(argument);
#if defined(__APPLE__)
    // On Apple systems the call names only the calling thread; "configuration" has 13 characters,
    // under the 15 Linux accepts.
    pthread_setname_np("configuration");
#else
    pthread_setname_np(pthread_self(), "configuration");
#endif
    try {
        (*state->work)();
    } catch (...) {
        state->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

Result<> run_on_thread_with_stack(std::size_t stack_size, const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes)) return fail(io_error_text(error));
    // state may live in this frame because the thread is joined before returning.
    ThreadWork state{&work, nullptr};
    pthread_t thread;
    int error = pthread_attr_setstacksize(&attributes, stack_size);
    if (!error) error = pthread_create(&thread, &attributes, &thread_main, &state);
    pthread_attr_destroy(&attributes);
    // pthread functions return an error number rather than setting errno, so that number is what
    // gets described.
    if (error) return fail(io_error_text(error));
    if (const int join_error = pthread_join(thread, nullptr)) return fail(io_error_text(join_error));
    if (state.error) std::rethrow_exception(state.error);
    return {};
}

std::expected<BuiltinConfiguration, ConfigurationThreadFailure> build_configuration_on_thread(
    const ConfigurationBuilder& builder) {
    using Failure = ConfigurationThreadFailure;
    std::optional<Result<BuiltinConfiguration>> built;
    const auto started = run_on_thread_with_stack(configuration_thread_stack_size, [&] {
        try {
            // Every path of this lambda assigns built, so once the thread has run, the dereference
            // below finds a value.
            built = builder();
        } catch (const std::exception& error) {
            built = fail(error.what());
        } catch (...) {
            built = fail("unknown exception");
        }
    });
    if (!started) return std::unexpected(Failure{Failure::Kind::ThreadNotCreated, started.error()});
    if (!*built) return std::unexpected(Failure{Failure::Kind::BuildFailed, built->error()});
    return std::move(**built);
}

}  // namespace tarvenol
