// One scheduler pass over a large store: with nothing due it is a walk under the lock; with 1% due
// it also removes them, rewrites the whole file and posts the notifications.
#include <benchmark/benchmark.h>

#include "reminders/reminder_scheduler.hpp"
#include "reminders_bench_data.hpp"
#include "test_directory.hpp"

namespace tarvenol::bench {
namespace {

class NullNotifier final : public Notifier {
public:
    Result<> show_notification(std::string_view, std::string_view) override {
        ++posted;
        return {};
    }
    std::int64_t posted = 0;
};

void BM_SchedulerPassNothingDue(benchmark::State& state) {
    TestDirectory dir;
    const DataDirectory data(dir.path());
    DesktopReminderScheduler store;
    fill(store, reminder_set(state.range(0)));
    NullNotifier notifier;
    const Clock clock = [] { return bench_now; };
    for (auto _ : state) process_desktop_reminders(data, store, clock, notifier);
    if (notifier.posted != 0) state.SkipWithError("a reminder was due");
}

void BM_SchedulerPassOnePercentDue(benchmark::State& state) {
    TestDirectory dir;
    const DataDirectory data(dir.path());
    DesktopReminderScheduler store;
    const DesktopReminderMap seed = reminder_set(state.range(0), 100);
    NullNotifier notifier;
    const Clock clock = [] { return bench_now; };
    for (auto _ : state) {
        state.PauseTiming();
        fill(store, seed);
        state.ResumeTiming();
        process_desktop_reminders(data, store, clock, notifier);
    }
    state.counters["shown_per_pass"] = static_cast<double>(notifier.posted) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SchedulerPassNothingDue)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchedulerPassOnePercentDue)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvenol::bench
