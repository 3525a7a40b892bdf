/*
 * Checks how the splash and main windows are defined, created and handed over through a headless
 * shell. create_windows opens the packaged splash first and then the hidden remote main window.
 * The main window's page-load hook shows and focuses it, then closes the splash, once a finished
 * load lands under the origin. Its close hook hides the window instead of destroying it. Tests
 * drive these hooks by reporting page loads and close requests to the shell, then compare the
 * recorded operation strings.
 */
#include "app/windows.hpp"

#include <gtest/gtest.h>

#include "shell/headless/headless_shell.hpp"

namespace tarvenol {
namespace {

constexpr char origin[] = "https://app.tarvenol.com";

// A shell in the "loading" state: splash up, main window hidden and loading.
struct StartedWindows : testing::Test {
    HeadlessShell shell;
    void SetUp() override { ASSERT_TRUE(create_windows(shell, origin)); }
    // Dereferences without a check, so it is valid only because SetUp asserted that create_windows
    // succeeded and no test here removes main.
    const HeadlessWindow& main() const { return *shell.window(main_window_label); }
    // Reports a finished load of url for main, which is what runs the main window's page-load
    // hook.
    void finish_load(const std::string& url) { shell.report_page_load(main_window_label, PageLoadEvent::Finished, url); }
};

TEST(WindowDefinitions, SplashAndMainAsTheUserSeesThem) {
    const WindowSpec splash = splash_window_spec();
    EXPECT_EQ(splash.label, "splash");
    EXPECT_EQ(splash.content, WindowContent::Packaged);
    EXPECT_EQ(splash.location, "/index.html");
    EXPECT_EQ(splash.title, "تارونل");
    EXPECT_EQ(std::pair(splash.width, splash.height), std::pair(420, 500));
    EXPECT_EQ(splash.min_size, std::optional(std::pair(320, 400)));
    EXPECT_FALSE(splash.resizable || splash.decorated || splash.minimizable || splash.maximizable);
    EXPECT_TRUE(splash.always_on_top && splash.centered && splash.visible);
    // The splash has neither hook, so loads and close requests on it are not handled here.
    EXPECT_FALSE(splash.on_page_load || splash.on_close_requested);

    HeadlessShell shell;
    const WindowSpec main = main_window_spec(shell, origin);
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.content, WindowContent::Remote);
    // The slash-free origin passed in gains a trailing slash to form the start page.
    EXPECT_EQ(main.location, "https://app.tarvenol.com/");
    EXPECT_EQ(main.title, "Tarvenol");
    EXPECT_EQ(std::pair(main.width, main.height), std::pair(1024, 820));
    EXPECT_EQ(main.min_size, std::nullopt);
    EXPECT_TRUE(main.resizable && main.decorated && main.minimizable && main.maximizable);
    EXPECT_FALSE(main.always_on_top || main.centered || main.visible);
    EXPECT_TRUE(main.on_page_load && main.on_close_requested);
}

// The origin is kept without a trailing slash, the same form as the origin used in these tests,
// from which the main location is built by appending one.
TEST(WindowDefinitions, ProductionOriginIsHttpsOnTheConfiguredHostWithoutSlash) {
    EXPECT_TRUE(production_origin().starts_with("https://"));
    EXPECT_FALSE(production_origin().ends_with("/"));
}

TEST_F(StartedWindows, SplashFirstThenTheHiddenMainWindow) {
    EXPECT_EQ(shell.operations(), (std::vector<std::string>{"create_window splash", "create_window main"}));
    EXPECT_TRUE(shell.window(splash_window_label)->visible);
    EXPECT_FALSE(main().visible);
}

TEST(PageLoadHook, OnlyAFinishedLoadUnderTheProductionOriginHandsOver) {
    struct Case {
        PageLoadEvent event;
        const char* url;
        bool hands_over;
    };
    // The check is a case-sensitive prefix test against the origin. The bare origin itself passes,
    // a host cut short by one letter fails, an uppercase or http variant fails, and a Started
    // event never hands over, whatever its URL.
    const Case cases[] = {
        {PageLoadEvent::Started, "https://app.tarvenol.com/", false},
        {PageLoadEvent::Finished, "https://app.tarvenol.com/", true},
        {PageLoadEvent::Finished, "https://app.tarvenol.com/tasks?id=3#top", true},
        {PageLoadEvent::Finished, "https://app.tarvenol.com", true},
        // The test is a byte prefix, as specified; the access check, not this hook, guards calls.
        {PageLoadEvent::Finished, "https://app.tarvenol.com.example/", true},
        {PageLoadEvent::Finished, "https://app.tarvenol.co", false},
        {PageLoadEvent::Finished, "HTTPS://APP.TARVENOL.COM/", false},
        {PageLoadEvent::Finished, "http://app.tarvenol.com/", false},
        {PageLoadEvent::Finished, "https://accounts.example.com/sign-in", false},
        {PageLoadEvent::Finished, "about:blank", false},
        {PageLoadEvent::Finished, "", false},
    };
    for (const Case& c : cases) {
        // A fresh shell per case, since a hand-over closes the splash and would change what later
        // cases see.
        HeadlessShell fresh;
        ASSERT_TRUE(create_windows(fresh, origin));
        fresh.report_page_load(main_window_label, c.event, c.url);
        SCOPED_TRACE(c.url);
        EXPECT_EQ(fresh.window(main_window_label)->visible, c.hands_over);
        EXPECT_EQ(fresh.window(main_window_label)->focused, c.hands_over);
        // The splash survives exactly when no hand-over happened.
        EXPECT_EQ(fresh.has_window(splash_window_label), !c.hands_over);
    }
}

TEST_F(StartedWindows, HandOverShowsThenFocusesThenClosesTheSplash) {
    // A load off the origin comes first and must add nothing, so only the second load adds the
    // three hand-over operations.
    finish_load("https://accounts.example.com/sign-in");
    finish_load("https://app.tarvenol.com/");
    EXPECT_EQ(shell.operations(), (std::vector<std::string>{"create_window splash", "create_window main", "show_window main",
                                                            "focus_window main", "close_window splash"}));
    EXPECT_FALSE(shell.has_window(splash_window_label));
}

TEST_F(StartedWindows, EachHandOverStepIsTriedWhenAnEarlierOneFails) {
    // Both earlier steps are made to fail; the splash must still be closed, and closed last.
    shell.fail("show_window", main_window_label, "cannot show");
    shell.fail("focus_window", main_window_label, "cannot focus");
    finish_load("https://app.tarvenol.com/");
    EXPECT_EQ(shell.operations().back(), "close_window splash");
    EXPECT_FALSE(shell.has_window(splash_window_label));
}

TEST_F(StartedWindows, CloseHidesTheMainWindowAndALaterProductionLoadBringsItBack) {
    finish_load("https://app.tarvenol.com/");
    // Closing main hides it rather than destroying it, so the page stays loaded and a later
    // production load can show it again.
    shell.request_close(main_window_label);
    ASSERT_TRUE(shell.has_window(main_window_label));
    EXPECT_FALSE(main().visible);

    // A load elsewhere while hidden changes nothing; the page's own reload under the origin
    // shows and focuses the window again, with no splash left to close.
    finish_load("https://accounts.example.com/");
    EXPECT_FALSE(main().visible);
    // Counts the operations so far, so only those added by the next load are compared.
    const auto before = shell.operations().size();
    finish_load("https://app.tarvenol.com/inbox");
    EXPECT_TRUE(main().visible && main().focused);
    EXPECT_EQ(std::vector(shell.operations().begin() + before, shell.operations().end()),
              (std::vector<std::string>{"show_window main", "focus_window main"}));
}

TEST_F(StartedWindows, CloseStaysPreventedWhenHidingFails) {
    // A failed hide must not turn into a real close: the window stays in the shell.
    shell.fail("hide_window", main_window_label, "cannot hide");
    shell.request_close(main_window_label);
    EXPECT_TRUE(shell.has_window(main_window_label));
}

TEST(WindowCreation, FailuresCarryTheShellsOrTheParsersText) {
    {
        HeadlessShell shell;
        shell.fail("create_window", splash_window_label, "no display");
        // A splash creation failure stops creation before main is made, and the shell's error text
        // passes through unchanged.
        EXPECT_EQ(create_windows(shell, origin), Result<>(fail("no display")));
        EXPECT_FALSE(shell.has_window(main_window_label));
    }
    {
        HeadlessShell shell;
        shell.fail("create_window", main_window_label, "no web view");
        EXPECT_EQ(create_windows(shell, origin), Result<>(fail("no web view")));
    }
    {
        HeadlessShell shell;
        // A space in the host makes the origin unparsable. The splash is already created by then,
        // but main is never created and the error text is non-empty.
        auto created = create_windows(shell, "https://exa mple.com");
        ASSERT_FALSE(created);
        EXPECT_FALSE(created.error().empty());
        EXPECT_TRUE(shell.has_window(splash_window_label));
        EXPECT_FALSE(shell.has_window(main_window_label));
    }
}

}  // namespace
}  // namespace tarvenol
