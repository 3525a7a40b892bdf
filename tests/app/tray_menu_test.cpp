/*
 * Drives the tray menu through a headless shell that records each window operation as a "verb
 * label" string, so tests can check both the resulting window state and the exact calls made. The
 * fixture creates hidden splash and main windows, then the tray, before each test. Tests that need
 * a different starting point build their own shell and call the item handler directly.
 */
#include "app/tray_menu.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/headless/headless_shell.hpp"

namespace tarvenol {
namespace {

WindowSpec hidden_window(std::string label) {
    WindowSpec definition;
    definition.label = std::move(label);
    definition.visible = false;
    return definition;
}

class TrayMenu : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shell.create_window(hidden_window("splash")));
        ASSERT_TRUE(shell.create_window(hidden_window("main")));
        ASSERT_TRUE(create_tray_menu(shell));
    }

    // Drops the first three recorded entries, which are left by SetUp's two window creations and
    // the tray creation, so a test compares only what its own clicks caused.
    std::vector<std::string> operations_since_setup() const {
        auto all = shell.operations();
        return {all.begin() + 3, all.end()};
    }

    HeadlessShell shell;
};

TEST_F(TrayMenu, IsTheCheckMarkIconWithOpenSeparatorQuit) {
    const auto& tray = shell.tray();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->id, "main-tray");
    EXPECT_EQ(tray->tooltip, "Tarvenol");
    EXPECT_TRUE(tray->template_image);
    EXPECT_TRUE(tray->menu_on_left_click);
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& item : tray->menu) items.emplace_back(item.id, item.label);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                         {"tray-open", "باز کردن تارونل"}, {"", ""}, {"tray-quit", "خروج کامل"}}));
}

TEST_F(TrayMenu, OpenShowsUnminimisesAndFocusesTheMainWindowOnly) {
    // The three steps run in this order and touch only main; the splash created in SetUp gets no
    // operation.
    shell.click_tray_item("tray-open");
    EXPECT_EQ(operations_since_setup(),
              (std::vector<std::string>{"show_window main", "unminimize_window main", "focus_window main"}));
    const auto* main = shell.window("main");
    EXPECT_TRUE(main->visible);
    EXPECT_FALSE(main->minimized);
    EXPECT_TRUE(main->focused);
    EXPECT_FALSE(shell.requested_exit());
}

TEST_F(TrayMenu, OpenTriesEveryStepWhenOneFails) {
    // Each pass uses a fresh shell holding only main, so a failure injected in one pass cannot
    // leak into the next. The full expected list shows that a refused step does not stop the steps
    // after it.
    for (const char* failing : {"show_window", "unminimize_window", "focus_window"}) {
        SCOPED_TRACE(failing);
        HeadlessShell failing_shell;
        ASSERT_TRUE(failing_shell.create_window(hidden_window("main")));
        failing_shell.fail(failing, "main", "refused");
        handle_tray_menu_item(failing_shell, "tray-open");
        EXPECT_EQ(failing_shell.operations(),
                  (std::vector<std::string>{"create_window main", "show_window main", "unminimize_window main",
                                            "focus_window main"}));
    }
}

TEST_F(TrayMenu, OpenWithoutAMainWindowDoesNothing) {
    HeadlessShell empty;
    // With no main window the handler makes no call at all, not even one that would fail.
    handle_tray_menu_item(empty, "tray-open");
    EXPECT_TRUE(empty.operations().empty());
}

TEST_F(TrayMenu, QuitRequestsExitWithStatusZero) {
    shell.click_tray_item("tray-quit");
    EXPECT_EQ(shell.requested_exit(), 0);
    EXPECT_EQ(operations_since_setup(), (std::vector<std::string>{"request_exit 0"}));
}

TEST_F(TrayMenu, OtherIdsDoNothing) {
    // Matching is exact: another case, surrounding whitespace, a trailing newline, the tray's own
    // id and a bare prefix are each ignored without any operation.
    for (const char* id : {"", "TRAY-OPEN", "tray-open ", "tray-quit\n", "main-tray", "tray"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(id)));
        shell.click_tray_item(id);
    }
    EXPECT_TRUE(operations_since_setup().empty());
}

TEST_F(TrayMenu, AClickedNotificationOrASecondStartBringsTheMainWindowForward) {
    // Activation reaches only main: the splash, hidden since SetUp, stays hidden, and no exit is
    // requested.
    shell.activate();
    const auto* main = shell.window("main");
    EXPECT_TRUE(main->visible);
    EXPECT_TRUE(main->focused);
    EXPECT_FALSE(shell.window("splash")->visible);
    EXPECT_FALSE(shell.requested_exit());
}

}  // namespace
}  // namespace tarvenol
