#pragma once
// The one interface the program asks of its desktop shell. The GTK backend (shell/gtk) and the
// in-process headless backend (shell/headless) implement it; everything above it is platform-free.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/page_origin.hpp"
#include "shell/platform_services.hpp"
#include "support/result.hpp"

namespace tarvenol {

enum class PageLoadEvent { Started, Finished };
enum class CloseAction { Close, Prevent };
enum class WindowContent { Packaged, Remote };

struct WindowSpec {
    std::string label;
    WindowContent content = WindowContent::Remote;
    std::string location;  // a packaged-asset key ("/index.html") or an absolute https URL
    std::string title;
    int width = 800;
    int height = 600;
    std::optional<std::pair<int, int>> min_size;
    bool resizable = true;
    bool decorated = true;
    bool minimizable = true;
    bool maximizable = true;
    bool always_on_top = false;
    bool centered = false;  // in the primary monitor's work area
    bool visible = true;
    // Painted from the moment the window appears until the page paints (CSS colour, "#181818").
    std::optional<std::string> background_color;
    // Called on the main thread once per main-frame load event, with the page's final address.
    std::function<void(PageLoadEvent, const std::string& url)> on_page_load;
    // Called on the main thread when the user or the program asks to close the window.
    std::function<CloseAction()> on_close_requested;
};

struct TrayMenuItem {
    std::string id;  // empty: a separator
    std::string label;
};

struct TraySpec {
    std::string id;
    std::string tooltip;
    std::vector<TrayMenuItem> menu;
    bool template_image = true;
    bool menu_on_left_click = true;
    std::function<void(std::string_view item_id)> on_menu_item;  // main thread
};

// One call a page made through the bridge, with who made it.
struct PageCall {
    std::string command;
    std::variant<nlohmann::json, std::vector<std::uint8_t>> args;  // argument object, or a raw byte body
    std::string window_label;
    std::string webview_label;
    PageOrigin origin;  // of the frame that actually made the call
};

// Fulfilled with a JSON value or rejected with one (the program rejects only with strings). The
// fulfilled value keeps object keys in the order written, so records reach the page in field order.
using PageReply = std::expected<nlohmann::ordered_json, nlohmann::json>;
using PageCallHandler = std::function<PageReply(const PageCall&)>;

class Shell {
public:
    virtual ~Shell() = default;

    // Runs the event loop on the calling thread. `setup` runs once on it when the loop has started,
    // before any window exists; an error from it stops the program. Returns the exit status.
    virtual int run(std::function<Result<>()> setup) = 0;
    virtual void request_exit(int status) = 0;
    // Every page call reaches this handler, on the main thread, one at a time.
    virtual void set_page_call_handler(PageCallHandler handler) = 0;

    virtual Result<> create_window(WindowSpec definition) = 0;
    virtual bool has_window(std::string_view label) const = 0;
    virtual Result<> show_window(std::string_view label) = 0;
    virtual Result<> hide_window(std::string_view label) = 0;
    virtual Result<> unminimize_window(std::string_view label) = 0;
    virtual Result<> focus_window(std::string_view label) = 0;
    virtual Result<> close_window(std::string_view label) = 0;

    virtual Result<> create_tray(TraySpec definition) = 0;
    // Runs on the main thread whenever the user asks, from outside the windows, for the program to
    // come forward: by clicking one of its notifications or by starting it a second time.
    virtual void set_activation_handler(std::function<void()> handler) = 0;

    virtual Notifier& notifier() = 0;
    virtual CredentialStore& credential_store() = 0;
    virtual Launcher& launcher() = 0;
};

}  // namespace tarvenol
