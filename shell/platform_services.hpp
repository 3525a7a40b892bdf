#pragma once
// What the operating system provides to the commands: notifications, a credential store and a
// process launcher. Backends implement these; tests use recording fakes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tarvenol {

class Notifier {
public:
    virtual ~Notifier() = default;
    // Posts one system notification and returns once the notification service has taken it.
    // Callable from any thread, also from two at once.
    virtual Result<> show_notification(std::string_view title, std::string_view body) = 0;
};

// One secret per service and account.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // No secret stored gives std::nullopt; any failure gives the store's error text.
    virtual Result<std::optional<std::string>> read_secret(std::string_view service, std::string_view account) = 0;
    virtual Result<> store_secret(std::string_view service, std::string_view account, std::string_view secret) = 0;
    virtual Result<> delete_secret(std::string_view service, std::string_view account) = 0;
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts argv[0] (found on PATH) with the remaining arguments, never through a shell, without
    // waiting for it; the child is reaped so no zombie remains. Fails with the I/O error text.
    virtual Result<> launch(const std::vector<std::string>& argv) = 0;
};

}  // namespace tarvenol
