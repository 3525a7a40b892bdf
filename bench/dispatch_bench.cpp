// One page call end to end as the bridge sees it: decode the arguments, run the command, write the
// reply as compact JSON. The argument object arrives parsed, as the shell hands it over.
#include <fstream>

#include <benchmark/benchmark.h>

#include "bridge/dispatch.hpp"
#include "shell/headless/recording_services.hpp"
#include "test_directory.hpp"

namespace tarvenol {
namespace {

// Accepts every notification without showing anything, so the timings leave out the desktop's
// notification service.
class NullNotifier final : public Notifier {
    Result<> show_notification(std::string_view, std::string_view) override { return {}; }
};

// Each call builds a fresh directory and context once; only dispatch plus reply encoding runs
// inside the timed loop.
void run_calls(benchmark::State& state, const char* command, const char* args, const char* file = nullptr) {
    TestDirectory root;
    DataDirectory data(root.path());
    // Written before the loop, so every iteration reads the same content; the missing-file case
    // passes no text and writes nothing.
    if (file) std::ofstream(root.path() / "desktop_task_reminder_configs.json") << file;
    NullNotifier notifier;
    InMemoryCredentialStore credentials;
    RecordingLauncher launcher;
    CommandContext context{data, DesktopReminderScheduler(), system_clock(), notifier, credentials, launcher};
    // Parsed once outside the loop, since the shell delivers the object already parsed;
    // dereferencing assumes the literal is valid JSON.
    const CommandArguments arguments = *json::parse(args);
    for (auto _ : state) {
        auto result = dispatch_command(command, arguments, context);
        // Success and failure both end up as a Result<std::string>, so either path yields a value
        // to keep alive.
        auto reply = result ? json::write_compact(*result) : Result<std::string>(result.error());
        benchmark::DoNotOptimize(reply);
    }
}

void BM_GetDesktopAppInfo(benchmark::State& state) { run_calls(state, "get_desktop_app_info", "{}"); }
BENCHMARK(BM_GetDesktopAppInfo);

void BM_ShowDesktopNotification(benchmark::State& state) {
    run_calls(state, "show_desktop_notification", R"({"title":"یادآوری","body":"جلسه ساعت ۱۰"})");
}
BENCHMARK(BM_ShowDesktopNotification);

void BM_RejectedArguments(benchmark::State& state) {
    // This payload's triggerAt is fractional, which the benchmark's name counts on to be rejected.
    run_calls(state, "schedule_desktop_task_reminder", R"({"payload":{"id":"r","title":"t","body":"b","triggerAt":1.5}})");
}
BENCHMARK(BM_RejectedArguments);

void BM_GetTaskReminderConfigMissingFile(benchmark::State& state) {
    run_calls(state, "get_desktop_task_reminder_config", R"({"taskId":"t"})");
}
BENCHMARK(BM_GetTaskReminderConfigMissingFile);

void BM_GetTaskReminderConfigOneTask(benchmark::State& state) {
    // A single stored config whose key matches the requested taskId.
    run_calls(state, "get_desktop_task_reminder_config", R"({"taskId":"t"})",
              R"({"t":{"taskId":"t","enabled":true,"mode":"m","minutesBefore":15,"timeAt":null}})");
}
BENCHMARK(BM_GetTaskReminderConfigOneTask);

// An unknown name, so the time is the failed lookup and its error.
void BM_CommandNotFound(benchmark::State& state) { run_calls(state, "no_such_command", "{}"); }
BENCHMARK(BM_CommandNotFound);

}  // namespace
}  // namespace tarvenol
