#pragma once
// An in-process shell for tests: windows and the tray are plain data, and the test plays the user
// and the pages by injecting page loads, close requests, menu clicks and page calls. It draws
// nothing and starts no thread.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/headless/recording_services.hpp"
#include "shell/shell.hpp"

namespace tarvenol {

struct HeadlessWindow {
    WindowSpec definition;
    bool visible = false;
    bool focused = false;
    bool minimized = false;
};

class HeadlessShell final : public Shell {
public:
    // What run() hands back when the session ended without anyone requesting an exit: the real
    // event loop would still be running.
    static constexpr int still_running = -1;

    // `session` stands in for the user and the pages: it runs inside run(), after a successful
    // setup step, and the loop ends when it returns.
    using Session = std::function<void(HeadlessShell&)>;
    explicit HeadlessShell(Session session = {}) : m_session(std::move(session)) {}

    int run(std::function<Result<>()> setup) override;
    void request_exit(int status) override;
    void set_page_call_handler(PageCallHandler handler) override { m_page_call_handler = std::move(handler); }

    Result<> create_window(WindowSpec definition) override;
    bool has_window(std::string_view label) const override;
    Result<> show_window(std::string_view label) override;
    Result<> hide_window(std::string_view label) override;
    Result<> unminimize_window(std::string_view label) override;
    Result<> focus_window(std::string_view label) override;
    Result<> close_window(std::string_view label) override;

    Result<> create_tray(TraySpec definition) override;
    void set_activation_handler(std::function<void()> handler) override { m_activation_handler = std::move(handler); }

    Notifier& notifier() override { return m_notifier; }
    CredentialStore& credential_store() override { return m_credential_store; }
    Launcher& launcher() override { return m_launcher; }

    // --- the test's side -------------------------------------------------------------------

    // Makes every later call of `operation` ("create_window", "show_window", "hide_window",
    // "unminimize_window", "focus_window", "close_window", "create_tray") on `label` fail with
    // `text`. The tray's label is its id.
    void fail(std::string operation, std::string label, std::string text);

    // The window as the user would see it; nothing once it was closed or never created.
    const HeadlessWindow* window(std::string_view label) const;
    const std::optional<TraySpec>& tray() const { return m_tray; }
    // Every operation the program asked for, in order, as "<operation> <label>", failed ones too.
    const std::vector<std::string>& operations() const { return m_operations; }
    std::optional<int> requested_exit() const { return m_requested_exit; }

    // A main-frame load event of the window's page, as the web view reports it.
    void report_page_load(std::string_view label, PageLoadEvent event, const std::string& url);
    // The user asks to close the window (close button, Ctrl+W): the window's handler decides.
    void request_close(std::string_view label);
    void click_tray_item(std::string_view item_id);
    // A notification was clicked or the program was started a second time.
    void activate();
    // A page call as the bridge delivers it; the reply the page would receive.
    PageReply call_from_page(const PageCall& call);
    // A page call that was never answered would be a bug in the program; this counts replies.
    int replies_sent() const { return m_replies_sent; }

    RecordingNotifier& recording_notifier() { return m_notifier; }
    InMemoryCredentialStore& memory_credential_store() { return m_credential_store; }
    RecordingLauncher& recording_launcher() { return m_launcher; }

private:
    // Records the operation and answers with the injected failure, if any.
    Result<> attempt(std::string_view operation, std::string_view label);
    HeadlessWindow* find(std::string_view label);

    Session m_session;
    std::map<std::string, HeadlessWindow, std::less<>> m_windows;
    std::optional<TraySpec> m_tray;
    std::map<std::pair<std::string, std::string>, std::string> m_failures;
    std::vector<std::string> m_operations;
    std::optional<int> m_requested_exit;
    PageCallHandler m_page_call_handler;
    std::function<void()> m_activation_handler;
    int m_replies_sent = 0;
    bool m_running = false;

    RecordingNotifier m_notifier;
    InMemoryCredentialStore m_credential_store;
    RecordingLauncher m_launcher;
};

}  // namespace tarvenol
