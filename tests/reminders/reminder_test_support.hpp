#pragma once
// What the reminder tests share: a store over a fresh data directory, and a count of the times the
// reminders file was written, taken from the kernel rather than from the code under test.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "reminders/desktop_reminder_scheduler.hpp"
#include "reminders/reminder_file.hpp"
#include "support/data_directory.hpp"
#include "support/data_file.hpp"
#include "test_directory.hpp"

namespace tarvenol {

// The error text, or a marker that cannot be mistaken for one when the call succeeded.
template <class T>
std::string error_of(const Result<T>& result) {
    return result ? "<success>" : result.error();
}

struct ReminderFixture {
    TestDirectory dir;
    std::filesystem::path data_path = dir.path() / "data";
    DataDirectory data{data_path};
    DesktopReminderScheduler store;

    std::filesystem::path file() const { return data_path / desktop_reminders_file_name; }

    std::optional<std::string> file_text() const { return read_text_file(file()).value(); }

    // The file's records by id; fails the test when it does not decode.
    DesktopReminderMap file_contents() const {
        DesktopReminderMap map;
        auto text = file_text();
        if (!text) return map;
        auto reminders = decode_desktop_reminders(*text).value();
        for (auto& reminder : reminders) map.insert_or_assign(reminder.id, reminder);
        return map;
    }

    DesktopReminderMap contents() const {
        return store.with_reminders([](const DesktopReminderMap& map) { return map; }).value();
    }

    void seed(const std::vector<DesktopReminder>& reminders) const {
        (void)store.with_reminders([&](DesktopReminderMap& map) {
            for (const auto& reminder : reminders) map.insert_or_assign(reminder.id, reminder);
        });
    }

    // An exception escaping the guarded section is what breaks the lock.
    void break_lock() const {
        try {
            (void)store.with_reminders([](DesktopReminderMap&) { throw std::runtime_error("fault under the lock"); });
        } catch (const std::runtime_error&) {
        }
    }
};

// Counts completed writes of one file name in a directory: renames onto it (atomic replace) and
// closes after writing it in place.
class FileWriteCounter {
public:
    FileWriteCounter(const std::filesystem::path& directory, std::string name)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(std::move(name)) {
        std::filesystem::create_directories(directory);
        ::inotify_add_watch(m_fd, directory.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;
    ~FileWriteCounter() { ::close(m_fd); }

    int count() {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == event->name) ++m_count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }

private:
    int m_fd;
    std::string m_name;
    int m_count = 0;
};

}  // namespace tarvenol
