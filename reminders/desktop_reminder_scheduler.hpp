#pragma once
// The shared store of pending reminders: one map behind one lock, shared by every copy of the
// handle (the commands on the main thread hold one, the scheduler thread another).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "reminders/desktop_reminder.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr char desktop_reminders_lock_failed[] = "desktop_reminders_lock_failed";

// Keyed by the reminder's id; every key equals the id of its record.
using DesktopReminderMap = std::unordered_map<std::string, DesktopReminder>;

// A copy of every record, and where the copy stands among all copies taken of this store.
struct DesktopReminderSnapshot {
    std::vector<DesktopReminder> reminders;
    std::uint64_t sequence = 0;
};

class DesktopReminderScheduler {
public:
    DesktopReminderScheduler() : m_state(std::make_shared<State>()) {}

    // Runs `work` on the map with the lock held and hands back what it returns. An exception that
    // escapes `work` propagates and leaves the lock broken for good: the map may be half changed,
    // so from then on every access fails with "desktop_reminders_lock_failed" without running.
    template <class Work>
    auto with_reminders(Work&& work) const -> Result<std::invoke_result_t<Work&, DesktopReminderMap&>> {
        Guard guard(*m_state);
        if (m_state->broken) return fail(desktop_reminders_lock_failed);
        if constexpr (std::is_void_v<std::invoke_result_t<Work&, DesktopReminderMap&>>) {
            work(m_state->reminders);
            return {};
        } else {
            return work(m_state->reminders);
        }
    }

    // Copies every record under the lock and numbers the copy, so writers can tell which is newer.
    Result<DesktopReminderSnapshot> snapshot() const {
        return with_reminders([this](const DesktopReminderMap& reminders) {
            DesktopReminderSnapshot copy;
            copy.reminders.reserve(reminders.size());
            for (const auto& [id, reminder] : reminders) copy.reminders.push_back(reminder);
            copy.sequence = ++m_state->snapshots_taken;
            return copy;
        });
    }

    // Runs `write` for the snapshot numbered `sequence`, one writer at a time and never while the
    // map lock is held. A snapshot older than one already written successfully is skipped (and
    // counts as success): the file already holds a later state, which includes its changes.
    Result<> write_in_snapshot_order(std::uint64_t sequence, const std::function<Result<>()>& write) const {
        std::lock_guard lock(m_state->write_mutex);
        if (sequence < m_state->last_written) return {};
        auto written = write();
        if (written) m_state->last_written = sequence;
        return written;
    }

private:
    struct State {
        std::mutex mutex;
        bool broken = false;  // guarded by mutex; never cleared
        DesktopReminderMap reminders;
        std::uint64_t snapshots_taken = 0;  // guarded by mutex

        std::mutex write_mutex;          // orders file writes; never taken together with mutex
        std::uint64_t last_written = 0;  // guarded by write_mutex
    };

    // Holds the lock and marks it broken when the holder leaves by an exception.
    class Guard {
    public:
        explicit Guard(State& state) : m_state(state), m_lock(state.mutex) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() {
            if (std::uncaught_exceptions() > m_exceptions_on_entry) m_state.broken = true;
        }

    private:
        State& m_state;
        std::lock_guard<std::mutex> m_lock;  // released after the destructor body has set the mark
        int m_exceptions_on_entry = std::uncaught_exceptions();
    };

    std::shared_ptr<State> m_state;
};

}  // namespace tarvenol
