#pragma once
#include <string_view>

#include "shell/platform_services.hpp"
#include "support/result.hpp"

namespace tarvenol {

// The one way the program posts a notification, for the page's command and for due reminders
// alike: the texts go out unchanged, and the call does not wait for the user.
Result<> show_system_notification(Notifier& notifier, std::string_view title, std::string_view body);

}  // namespace tarvenol
