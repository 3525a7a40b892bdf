#pragma once
// What the program itself hands to the commands beside the page's arguments.
#include "reminders/desktop_reminder_scheduler.hpp"
#include "shell/platform_services.hpp"
#include "support/clock.hpp"
#include "support/data_directory.hpp"

namespace tarvenol {

struct CommandContext {
    const DataDirectory& data_directory;
    DesktopReminderScheduler reminders;  // a handle sharing the one store with the scheduler thread
    Clock clock;
    Notifier& notifier;
    CredentialStore& credential_store;
    Launcher& launcher;
};

}  // namespace tarvenol
