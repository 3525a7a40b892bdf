/*
 * Passes the title and body to the given notifier and returns its result.
 */
#include "services/system_notification.hpp"

namespace tarvenol {

Result<> show_system_notification(Notifier& notifier, std::string_view title, std::string_view body) {
    return notifier.show_notification(title, body);
}

}  // namespace tarvenol
