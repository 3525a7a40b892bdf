#include "app/run.hpp"

#include <iostream>
#include <optional>
#include <string>

#include "app/tray_menu.hpp"
#include "app/windows.hpp"
#include "bridge/command_context.hpp"
#include "bridge/page_call_handler.hpp"
#include "reminders/reminder_file.hpp"

namespace tarvenol {
namespace {

struct StartupFailure {
    std::string message;
    int status;
};

}  // namespace

int run(const ShellFactory& make_shell, const StartupEnvironment& environment) {
    std::ostream& errors = environment.errors ? *environment.errors : std::cerr;

    // The one managed value: the reminder store, shared by the commands and the scheduler thread.
    DesktopReminderScheduler store;

    // The command handler, once the shell exists: every command reaches the shell's notification
    // facility, credential store and launcher through this context, after the access check.
    std::optional<CommandContext> context;
    auto install_command_handler = [&](Shell& shell, const AccessTable& access) {
        context.emplace(environment.data_directory, store, environment.clock, shell.notifier(),
                        shell.credential_store(), shell.launcher());
        shell.set_page_call_handler(page_call_handler(*context, access));
    };

    // The setup step restores the reminders and starts their scheduler before any window exists,
    // so reminders fire whether or not the hosted page ever loads; then the windows and the tray.
    std::optional<StartupFailure> failure;
    auto set_up = [&](Shell& shell) -> Result<> {
        // A damaged file has been moved aside and the store left empty: startup goes on without
        // those reminders, and the file stays on disk for the user.
        (void)restore_desktop_reminders_at_startup(environment.data_directory, store, environment.clock);

        if (auto started = environment.start_scheduler(environment.data_directory, store, environment.clock,
                                                       shell.notifier());
            !started) {
            failure = StartupFailure{started.error(), startup_panic_status};
            return fail(failure->message);
        }

        auto created = create_windows(shell);
        if (created) created = create_tray_menu(shell);
        if (!created) {
            failure = StartupFailure{"Failed to setup app: " + created.error(), setup_failed_status};
            return fail(failure->message);
        }
        return {};
    };

    // Built on a thread of its own with an 8 MiB stack, never on this one.
    auto configuration = build_configuration_on_thread(environment.build_configuration);
    if (!configuration) {
        const auto& failed = configuration.error();
        if (failed.kind == ConfigurationThreadFailure::Kind::ThreadNotCreated)
            errors << "unable to create thread with 8MiB stack: " << failed.text << '\n';
        else
            errors << "creating the built-in configuration failed: " << failed.text << '\n';
        return startup_panic_status;
    }

    auto shell = make_shell(*configuration);
    if (!shell) {
        errors << "running the application failed: " << shell.error() << '\n';
        return startup_panic_status;
    }
    install_command_handler(**shell, configuration->access);
    const int status = (*shell)->run([&] { return set_up(**shell); });
    if (failure) {
        errors << failure->message << '\n';
        return failure->status;
    }
    return status;
}

}  // namespace tarvenol
