// persist_desktop_reminders against its floor: the same bytes written to the same directory by the
// same atomic replace (temporary file, fsync, rename, directory fsync).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "reminders/reminder_file.hpp"
#include "reminders_bench_data.hpp"
#include "support/data_file.hpp"
#include "test_directory.hpp"

namespace tarvenol::bench {
namespace {

// Times the whole persist path (snapshot, encoding and atomic replace), rewriting the same file
// with the same content on each iteration.
void BM_PersistDesktopReminders(benchmark::State& state) {
    TestDirectory dir;
    const DataDirectory data(dir.path());
    DesktopReminderScheduler store;
    fill(store, reminder_set(state.range(0)));
    for (auto _ : state) {
        if (auto persisted = persist_desktop_reminders(data, store); !persisted)
            state.SkipWithError(persisted.error().c_str());
    }
    // Measured after the loop; because the content never changes, this size holds for every
    // iteration's write.
    const auto bytes = std::filesystem::file_size(dir.path() / desktop_reminders_file_name);
    state.counters["bytes_written"] = static_cast<double>(bytes);
    // Iterations times bytes gives throughput that can be compared directly with the floor below.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// Encodes once, before the loop, so only the file replace is timed; the gap to the persist
// benchmark is the cost of the snapshot and the encoding.
void BM_ReplaceFileFloor(benchmark::State& state) {
    TestDirectory dir;
    DesktopReminderScheduler store;
    fill(store, reminder_set(state.range(0)));
    // value() assumes both the snapshot and the encoding succeed.
    const std::string bytes = encode_desktop_reminders(store.snapshot().value().reminders).value();
    const auto path = dir.path() / desktop_reminders_file_name;
    for (auto _ : state) {
        if (auto written = replace_file_atomically(path, bytes); !written) state.SkipWithError(written.error().c_str());
    }
    state.counters["bytes_written"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The part of persisting that is not file I/O: snapshot under the lock and encoding.
void BM_SnapshotAndEncode(benchmark::State& state) {
    // No directory is needed, because nothing here touches the disk.
    DesktopReminderScheduler store;
    fill(store, reminder_set(state.range(0)));
    for (auto _ : state) {
        auto snapshot = store.snapshot().value();
        benchmark::DoNotOptimize(encode_desktop_reminders(snapshot.reminders).value());
    }
}

// Sizes 100, 10,000 and 100,000 show how cost scales with the store; results are reported in
// milliseconds.
BENCHMARK(BM_PersistDesktopReminders)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceFileFloor)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotAndEncode)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvenol::bench
