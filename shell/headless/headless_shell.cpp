/*
 * Implements the headless shell, where windows live in a map keyed by label and every shell
 * operation first goes through attempt(). attempt() records the operation and returns any failure
 * the test injected for that operation and label. run() runs the setup and then the test's session
 * in the calling thread, returning the first exit status requested. The test's entry points
 * (report_page_load, request_close, click_tray_item, activate, call_from_page) call the program's
 * hooks the way a real shell would.
 */
#include "shell/headless/headless_shell.hpp"

#include <exception>
#include <utility>

namespace tarvenol {

int HeadlessShell::run(std::function<Result<>()> setup) {
    m_running = true;
    // A failed setup returns 1 without running the session.
    if (auto done = setup(); !done) {
        m_running = false;
        return 1;
    }
    if (m_session) m_session(*this);
    m_running = false;
    // Returns the first status passed to request_exit, or still_running (-1) if none was
    // requested.
    return m_requested_exit.value_or(still_running);
}

void HeadlessShell::request_exit(int status) {
    m_operations.push_back("request_exit " + std::to_string(status));
    // The first request wins. request_exit(0) followed by request_exit(3) makes run() return 0,
    // while both calls are recorded.
    if (!m_requested_exit) m_requested_exit = status;
}

void HeadlessShell::fail(std::string operation, std::string label, std::string text) {
    // A second injection for the same operation and label replaces the first one's text.
    m_failures[{std::move(operation), std::move(label)}] = std::move(text);
}

Result<> HeadlessShell::attempt(std::string_view operation, std::string_view label) {
    std::string entry(operation);
    entry.append(" ").append(label);
    // The operation is recorded before any injected failure is checked, so failed calls appear in
    // operations() too.
    m_operations.push_back(std::move(entry));
    auto failure = m_failures.find({std::string(operation), std::string(label)});
    if (failure != m_failures.end()) return tarvenol::fail(failure->second);
    return {};
}

HeadlessWindow* HeadlessShell::find(std::string_view label) {
    auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : &found->second;
}

const HeadlessWindow* HeadlessShell::window(std::string_view label) const {
    auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : &found->second;
}

Result<> HeadlessShell::create_window(WindowSpec definition) {
    if (auto allowed = attempt("create_window", definition.label); !allowed) return allowed;
    // A duplicate label fails, and it is still recorded as an attempt.
    if (m_windows.contains(definition.label)) return tarvenol::fail("a window with the label `" + definition.label + "` already exists");
    HeadlessWindow window;
    window.visible = definition.visible;
    window.definition = std::move(definition);
    m_windows.emplace(window.definition.label, std::move(window));
    return {};
}

bool HeadlessShell::has_window(std::string_view label) const { return m_windows.contains(label); }

Result<> HeadlessShell::show_window(std::string_view label) {
    if (auto allowed = attempt("show_window", label); !allowed) return allowed;
    HeadlessWindow* window = find(label);
    if (!window) return tarvenol::fail("window not found");
    window->visible = true;
    return {};
}

Result<> HeadlessShell::hide_window(std::string_view label) {
    if (auto allowed = attempt("hide_window", label); !allowed) return allowed;
    HeadlessWindow* window = find(label);
    if (!window) return tarvenol::fail("window not found");
    window->visible = false;
    window->focused = false;
    return {};
}

Result<> HeadlessShell::unminimize_window(std::string_view label) {
    if (auto allowed = attempt("unminimize_window", label); !allowed) return allowed;
    HeadlessWindow* window = find(label);
    if (!window) return tarvenol::fail("window not found");
    window->minimized = false;
    return {};
}

Result<> HeadlessShell::focus_window(std::string_view label) {
    if (auto allowed = attempt("focus_window", label); !allowed) return allowed;
    HeadlessWindow* window = find(label);
    if (!window) return tarvenol::fail("window not found");
    // As on a desktop, a hidden window cannot take the keyboard focus.
    if (!window->visible) return {};
    // Clearing every other window leaves at most one window focused.
    for (auto& [other_label, other] : m_windows) other.focused = false;
    window->focused = true;
    return {};
}

Result<> HeadlessShell::close_window(std::string_view label) {
    if (auto allowed = attempt("close_window", label); !allowed) return allowed;
    if (!find(label)) return tarvenol::fail("window not found");
    // The window's close handler may keep the window open; close_window still reports success.
    request_close(label);
    return {};
}

Result<> HeadlessShell::create_tray(TraySpec definition) {
    if (auto allowed = attempt("create_tray", definition.id); !allowed) return allowed;
    // A second tray replaces the first.
    m_tray = std::move(definition);
    return {};
}

void HeadlessShell::report_page_load(std::string_view label, PageLoadEvent event, const std::string& url) {
    HeadlessWindow* window = find(label);
    if (!window || !window->definition.on_page_load) return;
    // The hook may close windows, so it must not run on a reference into the map.
    auto hook = window->definition.on_page_load;
    hook(event, url);
}

void HeadlessShell::request_close(std::string_view label) {
    HeadlessWindow* window = find(label);
    if (!window) return;
    if (window->definition.on_close_requested) {
        // The handler is copied because it may change m_windows, which would leave `window`
        // dangling.
        auto handler = window->definition.on_close_requested;
        if (handler() == CloseAction::Prevent) return;
    }
    m_windows.erase(m_windows.find(label));
}

void HeadlessShell::click_tray_item(std::string_view item_id) {
    if (!m_tray || !m_tray->on_menu_item) return;
    auto handler = m_tray->on_menu_item;
    handler(item_id);
}

void HeadlessShell::activate() {
    if (m_activation_handler) m_activation_handler();
}

PageReply HeadlessShell::call_from_page(const PageCall& call) {
    // Counted before the handler check, so calls answered with an error count as replies too.
    ++m_replies_sent;
    if (!m_page_call_handler) return std::unexpected(nlohmann::json("no page call handler is installed"));
    try {
        return m_page_call_handler(call);
    } catch (const std::exception& error) {
        // A handler that throws gives the page an error reply holding the exception's message.
        return std::unexpected(nlohmann::json(error.what()));
    }
}

}  // namespace tarvenol
