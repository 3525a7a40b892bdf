#pragma once
// Reminder sets shaped like a heavy user's: Persian titles and bodies, ids as the page makes them.
#include <cstdint>
#include <string>

#include "reminders/desktop_reminder_scheduler.hpp"

namespace tarvenol::bench {

inline constexpr std::int64_t bench_now = 1'765'785'600'000;  // 2025-12-15T08:00:00Z

// `count` reminders, every `due_every`-th one due now (one-time), the rest in the future; half of
// them daily.
inline DesktopReminderMap reminder_set(std::int64_t count, std::int64_t due_every = 0) {
    DesktopReminderMap reminders;
    reminders.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const bool due = due_every > 0 && i % due_every == 0;
        std::string id = "task-" + std::to_string(1'000'000 + i);
        reminders.emplace(
            id,
            DesktopReminder{id, "یادآوری: جلسه با تیم طراحی " + std::to_string(i), "ساعت ۹ صبح، اتاق جلسات \"شماره ۲\"",
                            due ? bench_now - 1'000 : bench_now + 60'000 + i * 1'000, !due && i % 2 == 0});
    }
    return reminders;
}

inline void fill(const DesktopReminderScheduler& store, const DesktopReminderMap& reminders) {
    (void)store.with_reminders([&](DesktopReminderMap& map) { map = reminders; });
}

}  // namespace tarvenol::bench
