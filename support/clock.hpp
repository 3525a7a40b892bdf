#pragma once
#include <cstdint>
#include <functional>

namespace tarvenol {

// Wall-clock milliseconds since the Unix epoch (UTC), rounded down; 0 before the epoch.
std::int64_t current_time_millis();

// Injected wherever logic depends on the time, so tests can drive it.
using Clock = std::function<std::int64_t()>;

inline Clock system_clock() { return &current_time_millis; }

}  // namespace tarvenol
