#pragma once
// Startup: the shared reminder store, the command handler and the setup step, the built-in
// configuration on its own thread, and then the shell's event loop for the rest of the process.
#include <functional>
#include <iosfwd>
#include <memory>

#include "config/builtin_configuration.hpp"
#include "config/configuration_thread.hpp"
#include "reminders/desktop_reminder_scheduler.hpp"
#include "reminders/reminder_scheduler.hpp"
#include "shell/shell.hpp"
#include "support/clock.hpp"
#include "support/data_directory.hpp"
#include "support/result.hpp"

namespace tarvenol {

// Builds the desktop shell for a configuration; the GTK backend in the program, a headless one
// in tests.
using ShellFactory = std::function<Result<std::unique_ptr<Shell>>(const BuiltinConfiguration&)>;

using SchedulerStarter = std::function<Result<>(DataDirectory, DesktopReminderScheduler, Clock, Notifier&)>;

// What startup takes from the world. The program uses the defaults; tests replace the parts that
// would outlive them (the scheduler thread) or that they need to break.
struct StartupEnvironment {
    ConfigurationBuilder build_configuration = build_builtin_configuration;
    DataDirectory data_directory = DataDirectory::for_current_user();
    Clock clock = system_clock();
    SchedulerStarter start_scheduler = start_desktop_reminder_scheduler;
    std::ostream* errors = nullptr;  // the standard error stream when unset
};

// Exit statuses of the failures that stop the program before or during setup.
inline constexpr int startup_panic_status = 101;
inline constexpr int setup_failed_status = 1;

// Runs the program and returns its exit status. Normally it returns only when the user quits.
int run(const ShellFactory& make_shell, const StartupEnvironment& environment = {});

}  // namespace tarvenol
