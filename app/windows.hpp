#pragma once
// The program's two windows: the splash shown at once with the packaged page, and the main window
// that loads the hosted web app hidden and takes over once a page of the production origin has
// finished loading. Closing the main window only hides it.
#include <string>

#include "shell/shell.hpp"
#include "support/result.hpp"

namespace tarvenol {

inline constexpr char main_window_label[] = "main";
inline constexpr char splash_window_label[] = "splash";

// "https://" + the production host: no trailing slash, no path.
std::string production_origin();

WindowSpec splash_window_spec();

// The hidden main window loading `origin` + "/", with the page-load hook and the close handler
// bound to `shell`.
WindowSpec main_window_spec(Shell& shell, const std::string& origin);

// The main window's page-load hook. It owns the origin text for the life of the window.
class MainPageLoadHook {
public:
    MainPageLoadHook(Shell& shell, std::string production_origin)
        : m_shell(&shell), m_production_origin(std::move(production_origin)) {}

    // On a finished load of an address that begins with the production origin, byte for byte:
    // show the main window, focus it and close the splash if it is still there, each step tried
    // even when an earlier one failed. Anything else does nothing.
    void operator()(PageLoadEvent event, const std::string& url) const;

private:
    Shell* m_shell;
    std::string m_production_origin;
};

// The main window's close handler: a close request hides the window instead.
class MainCloseHandler {
public:
    explicit MainCloseHandler(Shell& shell) : m_shell(&shell) {}
    CloseAction operator()() const;

private:
    Shell* m_shell;
};

// Creates the splash, then the main window; fails with the shell's text (or the address
// parser's, for a production origin that is not a valid address).
Result<> create_windows(Shell& shell, const std::string& origin = production_origin());

}  // namespace tarvenol
