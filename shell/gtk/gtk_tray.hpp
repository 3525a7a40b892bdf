#pragma once
// The tray icon as a StatusNotifierItem (Ayatana AppIndicator), which today's Linux panels show;
// where no panel watches for such items, AppIndicator falls back to an XEmbed icon by itself.
#include <filesystem>
#include <memory>

#include "shell/shell.hpp"
#include "support/result.hpp"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace tarvenol::gtk {

class GtkTray {
public:
    // Needs GTK initialised; call on the main thread. The image is an icon name looked up in the
    // desktop's icon theme and in `icon_directory` (a directory laid out like share/icons), which
    // the panel is told about because it looks the icon up in its own process.
    static Result<std::unique_ptr<GtkTray>> create(TraySpec definition, const std::filesystem::path& icon_directory);
    ~GtkTray();
    GtkTray(const GtkTray&) = delete;
    GtkTray& operator=(const GtkTray&) = delete;

    // share/icons beside the program's own bin/ directory: where `cmake --install` puts the icons,
    // and where the build copies them, so an installed and an uninstalled program both find them.
    static std::filesystem::path icon_directory_beside_program();

private:
    explicit GtkTray(TraySpec definition) : m_spec(std::move(definition)) {}

    TraySpec m_spec;
    AppIndicator* m_indicator = nullptr;
    GtkWidget* m_menu = nullptr;
};

}  // namespace tarvenol::gtk
