/*
 * Tests program startup through run with a headless shell. It checks the order in which reminders
 * are loaded, the scheduler is started and the windows and tray are created, and how each startup
 * failure is reported and with which exit status. It also checks how page calls are filtered
 * before they reach commands, and which status quitting gives. StartupRig supplies a temporary
 * data directory, a fixed clock, a captured error stream and a scheduler starter that only records
 * its arguments.
 */
#include "app/run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tray_menu.hpp"
#include "app/windows.hpp"
#include "config/packaged_address.hpp"
#include "reminders/reminder_file.hpp"
#include "shell/headless/headless_shell.hpp"
#include "test_directory.hpp"

namespace tarvenol {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Startup over a fresh data directory, with a scheduler starter that records what it was given
// instead of starting a thread that would outlive the test.
struct StartupRig {
    TestDirectory dir;
    std::filesystem::path data_path = dir.path() / "data";
    std::ostringstream errors;
    StartupEnvironment environment;

    struct SchedulerStart {
        std::vector<DesktopReminder> reminders;
        bool any_window;
        Notifier* notifier;
    };
    std::optional<SchedulerStart> scheduler_start;
    HeadlessShell* shell = nullptr;

    StartupRig() {
        environment.data_directory = DataDirectory(data_path);
        // Fixed at 1,700,000,000,000 ms, earlier than the stored reminder's triggerAt of
        // 1,800,000,000,000, so that reminder lies in the future.
        environment.clock = [] { return std::int64_t{1'700'000'000'000}; };
        environment.errors = &errors;
        // Records what the scheduler would receive; any_window asks the shell pointer set by start
        // about both window labels, to show whether any window existed when scheduling began.
        environment.start_scheduler = [this](DataDirectory, DesktopReminderScheduler store, Clock, Notifier& notifier) {
            scheduler_start = SchedulerStart{store.snapshot().value().reminders,
                                             shell->has_window(splash_window_label) || shell->has_window(main_window_label),
                                             &notifier};
            return Result<>();
        };
    }

    // The factory builds the HeadlessShell from the session and calls prepare before handing it to
    // run, so prepare can arm failures before setup; both are captured by reference and used only
    // while run executes.
    int start(HeadlessShell::Session session = {}, std::function<void(HeadlessShell&)> prepare = {}) {
        return run(
            [&](const BuiltinConfiguration&) -> Result<std::unique_ptr<Shell>> {
                auto created = std::make_unique<HeadlessShell>(std::move(session));
                // Kept so the scheduler starter and the tests can reach the shell after run takes
                // ownership of it.
                shell = created.get();
                if (prepare) prepare(*created);
                return created;
            },
            environment);
    }

    void write_reminders_file(const std::string& text) {
        std::filesystem::create_directories(data_path);
        std::ofstream(data_path / desktop_reminders_file_name) << text;
    }
};

struct Startup : testing::Test, StartupRig {};

TEST_F(Startup, RemindersAreRestoredAndScheduledBeforeAnyWindowThenWindowsAndTray) {
    write_reminders_file(R"([{"id":"a","title":"T","body":"B","triggerAt":1800000000000,"repeatsDaily":false}])");
    std::vector<std::string> operations;
    const int status = start([&](HeadlessShell& running) {
        // The session runs after setup, so the operations captured here are the full setup
        // sequence, with the splash window showing and the main window hidden.
        operations = running.operations();
        EXPECT_TRUE(running.window(splash_window_label)->visible);
        EXPECT_FALSE(running.window(main_window_label)->visible);
    });

    EXPECT_EQ(status, HeadlessShell::still_running);
    ASSERT_TRUE(scheduler_start);
    // False means the scheduler was started before either window existed.
    EXPECT_FALSE(scheduler_start->any_window);
    ASSERT_EQ(scheduler_start->reminders.size(), 1u);
    EXPECT_EQ(scheduler_start->reminders[0].id, "a");
    EXPECT_EQ(operations, (std::vector<std::string>{"create_window splash", "create_window main", "create_tray main-tray"}));
    EXPECT_EQ(errors.str(), "");
}

TEST_F(Startup, NoDataDirectoryOrADamagedFileStillStarts) {
    EXPECT_EQ(start(), HeadlessShell::still_running);
    ASSERT_TRUE(scheduler_start);
    EXPECT_TRUE(scheduler_start->reminders.empty());

    // This truncated JSON cannot be parsed; startup must still start with no reminders, leave no
    // file under that name and print nothing.
    write_reminders_file("[{\"id\":");
    scheduler_start.reset();
    EXPECT_EQ(start(), HeadlessShell::still_running);
    ASSERT_TRUE(scheduler_start);
    EXPECT_TRUE(scheduler_start->reminders.empty());
    EXPECT_FALSE(std::filesystem::exists(data_path / desktop_reminders_file_name));
    EXPECT_EQ(errors.str(), "");
}

TEST_F(Startup, TheSchedulerPostsThroughTheShellsNotifier) {
    Notifier* shells_notifier = nullptr;
    start([&](HeadlessShell& running) { shells_notifier = &running.notifier(); });
    ASSERT_TRUE(scheduler_start);
    EXPECT_EQ(scheduler_start->notifier, shells_notifier);
}

TEST_F(Startup, FailuresStopWithTheirMessageAndStatus) {
    struct Case {
        const char* name;
        std::function<void(StartupRig&)> arrange;
        std::function<void(HeadlessShell&)> prepare;
        std::string message;
        int status;
    };
    const std::vector<Case> cases = {
        {"configuration", [](StartupRig& s) { s.environment.build_configuration = [] { return Result<BuiltinConfiguration>(fail("bad version")); }; },
         {}, "creating the built-in configuration failed: bad version\n", 101},
        {"scheduler thread",
         [](StartupRig& s) {
             s.environment.start_scheduler = [](DataDirectory, DesktopReminderScheduler, Clock, Notifier&) {
                 return Result<>(fail("failed to spawn thread: Resource temporarily unavailable (os error 11)"));
             };
         },
         {}, "failed to spawn thread: Resource temporarily unavailable (os error 11)\n", 101},
        {"splash window", {}, [](HeadlessShell& s) { s.fail("create_window", splash_window_label, "no display"); },
         "Failed to setup app: no display\n", 1},
        {"main window", {}, [](HeadlessShell& s) { s.fail("create_window", main_window_label, "no web view"); },
         "Failed to setup app: no web view\n", 1},
        {"tray", {}, [](HeadlessShell& s) { s.fail("create_tray", tray_id, "no tray"); }, "Failed to setup app: no tray\n", 1},
    };
    // Configuration and scheduler failures exit with 101 and their own text, while a failing
    // window or tray is wrapped as "Failed to setup app" and exits with 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupRig startup;
        if (c.arrange) c.arrange(startup);
        bool session_ran = false;
        // The session only records that the program got past setup; prepare still runs when the
        // shell is created, to arm the failure.
        EXPECT_EQ(startup.start([&](HeadlessShell&) { session_ran = true; }, c.prepare), c.status);
        EXPECT_EQ(startup.errors.str(), c.message);
        // Every listed failure must stop the program before the session runs.
        EXPECT_FALSE(session_ran);
    }

    StartupRig no_shell;
    // When the factory fails no shell exists at all, and the status is 101.
    const int status = run([](const BuiltinConfiguration&) -> Result<std::unique_ptr<Shell>> { return fail("cannot open display"); },
                           no_shell.environment);
    EXPECT_EQ(status, 101);
    EXPECT_THAT(no_shell.errors.str(), StartsWith("running the application failed: cannot open display"));
}

TEST_F(Startup, PageCallsPassTheAccessCheckBeforeTheCommandTable) {
    const std::string origin = production_origin();
    std::vector<PageReply> replies;
    start([&](HeadlessShell& running) {
        auto call = [&](std::string command, std::string window, PageOrigin page) {
            // The window and webview labels are the same in each call; the PageOrigin names the
            // frame that made it.
            replies.push_back(running.call_from_page({command, nlohmann::json::object(), window, window, page}));
        };
        // Production origin on main and the packaged splash page both pass; a foreign origin,
        // get_secure_auth_token and an unknown command all get the same ACL rejection, so an
        // unknown name cannot be told apart from a forbidden one.
        call("get_desktop_app_info", "main", {PageOrigin::Kind::Remote, origin + "/tasks"});
        call("get_desktop_app_info", "splash", packaged::page_origin_for_url("tarvenol://localhost/index.html"));
        call("get_desktop_app_info", "main", {PageOrigin::Kind::Remote, "https://elsewhere.example/"});
        call("get_secure_auth_token", "main", {PageOrigin::Kind::Remote, origin + "/"});
        call("get_desktop_app_infox", "main", {PageOrigin::Kind::Remote, origin + "/"});
    });
    std::vector<std::string> shown;
    for (const PageReply& reply : replies) shown.push_back(reply ? "fulfilled " + reply->dump() : "rejected " + reply.error().dump());
    EXPECT_EQ(shown, (std::vector<std::string>{
                         R"(fulfilled {"platform":"linux","version":"0.1.2"})",
                         R"(fulfilled {"platform":"linux","version":"0.1.2"})",
                         R"(rejected "Command get_desktop_app_info not allowed by ACL")",
                         R"(rejected "Command get_secure_auth_token not allowed by ACL")",
                         R"(rejected "Command get_desktop_app_infox not allowed by ACL")",
                     }));
}

TEST_F(Startup, QuittingFromTheTrayEndsWithStatusZeroAndClosingWindowsDoesNot) {
    const int status = start([](HeadlessShell& running) {
        // Closing main after its page has finished loading must not request an exit; only the
        // tray's quit item ends the loop, with status 0.
        running.report_page_load(main_window_label, PageLoadEvent::Finished, production_origin() + "/");
        running.request_close(main_window_label);
        EXPECT_FALSE(running.requested_exit());
        running.click_tray_item(tray_quit_item_id);
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace tarvenol
