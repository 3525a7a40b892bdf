/*
 * Test versions of the notifier, credential store and launcher. Each keeps its state behind its
 * own mutex. A pending injected failure is checked before anything is recorded or stored, so a
 * failed call leaves no trace. The test reads results through accessors that copy the state under
 * the lock.
 */
#pragma once
// Stand-ins for the operating system's services in tests: they record what the program asked for
// and fail on demand with a given text. All of them are safe to call from several threads.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/platform_services.hpp"

namespace tarvenol {

struct PostedNotification {
    std::string title;
    std::string body;
    friend bool operator==(const PostedNotification&, const PostedNotification&) = default;
};

class RecordingNotifier final : public Notifier {
public:
    Result<> show_notification(std::string_view title, std::string_view body) override
    {
        std::scoped_lock lock(m_mutex);
        // With a failure injected, the notification is rejected and posted() does not grow.
        if (m_failure)
            return fail(*m_failure);
        m_posted.push_back({std::string(title), std::string(body)});
        return {};
    }

    // Every later post fails with `text` (and is not recorded) until fail_with(std::nullopt).
    void fail_with(std::optional<std::string> text)
    {
        std::scoped_lock lock(m_mutex);
        m_failure = std::move(text);
    }

    std::vector<PostedNotification> posted() const
    {
        std::scoped_lock lock(m_mutex);
        // Returns a copy, so the caller can read it while other threads keep posting.
        return m_posted;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<PostedNotification> m_posted;
    std::optional<std::string> m_failure;
};

class InMemoryCredentialStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> read_secret(std::string_view service, std::string_view account) override
    {
        std::scoped_lock lock(m_mutex);
        // An injected failure takes precedence over whatever is stored.
        if (m_failure)
            return fail(*m_failure);
        auto found = m_secrets.find(key(service, account));
        if (found == m_secrets.end())
            return std::optional<std::string>();
        return std::optional<std::string>(found->second);
    }

    Result<> store_secret(std::string_view service, std::string_view account, std::string_view secret) override
    {
        std::scoped_lock lock(m_mutex);
        if (m_failure)
            return fail(*m_failure);
        // Storing under an existing service and account pair overwrites the earlier secret.
        m_secrets[key(service, account)] = std::string(secret);
        return {};
    }

    Result<> delete_secret(std::string_view service, std::string_view account) override
    {
        std::scoped_lock lock(m_mutex);
        if (m_failure)
            return fail(*m_failure);
        // Deleting a pair that was never stored still succeeds.
        m_secrets.erase(key(service, account));
        return {};
    }

    // Every later operation fails with `text` until fail_with(std::nullopt).
    void fail_with(std::optional<std::string> text)
    {
        std::scoped_lock lock(m_mutex);
        m_failure = std::move(text);
    }

    // What is stored, bypassing any injected failure.
    std::optional<std::string> secret(std::string_view service, std::string_view account) const
    {
        std::scoped_lock lock(m_mutex);
        auto found = m_secrets.find(key(service, account));
        if (found == m_secrets.end())
            return std::nullopt;
        return found->second;
    }

private:
    using Key = std::pair<std::string, std::string>;
    // Secrets are keyed by service and account together, so the same account under two services
    // holds two separate secrets.
    static Key key(std::string_view service, std::string_view account) { return {std::string(service), std::string(account)}; }

    mutable std::mutex m_mutex;
    std::map<Key, std::string> m_secrets;
    std::optional<std::string> m_failure;
};

class RecordingLauncher final : public Launcher {
public:
    Result<> launch(const std::vector<std::string>& argv) override
    {
        std::scoped_lock lock(m_mutex);
        // Only launches that get past the failure check are recorded, each with its full argument
        // vector.
        if (m_failure)
            return fail(*m_failure);
        m_launched.push_back(argv);
        return {};
    }

    // Every later launch fails with `text` (and is not recorded) until fail_with(std::nullopt).
    void fail_with(std::optional<std::string> text)
    {
        std::scoped_lock lock(m_mutex);
        m_failure = std::move(text);
    }

    std::vector<std::vector<std::string>> launched() const
    {
        std::scoped_lock lock(m_mutex);
        // Returns a copy of every recorded argument vector, in call order.
        return m_launched;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_launched;
    std::optional<std::string> m_failure;
};

}  // namespace tarvenol
