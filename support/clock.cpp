/*
 * Reads the realtime clock as whole milliseconds since the Unix epoch, giving 0 for earlier times.
 */
#include "support/clock.hpp"

#include <ctime>

namespace tarvenol {

std::int64_t current_time_millis() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec < 0) return 0;
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace tarvenol
