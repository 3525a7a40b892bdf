#include "shell/gtk/gtk_tray.hpp"

#include <system_error>

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

namespace tarvenol::gtk {
namespace {

// The symbolic icon is monochrome and the panel recolours it to suit its theme, as a menu bar
// does with a template image; the full-colour application icon stands in otherwise.
constexpr char template_icon_name[] = "tarvenol-tray-symbolic";
constexpr char coloured_icon_name[] = "tarvenol";

struct ItemContext {
    const TraySpec* definition;
    std::string id;
};

void on_item_activated(GtkMenuItem*, gpointer data) {
    auto* context = static_cast<ItemContext*>(data);
    if (context->definition->on_menu_item) context->definition->on_menu_item(context->id);
}

void free_item_context(gpointer data, GClosure*) { delete static_cast<ItemContext*>(data); }

}  // namespace

std::filesystem::path GtkTray::icon_directory_beside_program() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().parent_path() / "share" / "icons";
}

Result<std::unique_ptr<GtkTray>> GtkTray::create(TraySpec definition, const std::filesystem::path& icon_directory) {
    std::unique_ptr<GtkTray> tray(new GtkTray(std::move(definition)));
    const char* icon_name = tray->m_spec.template_image ? template_icon_name : coloured_icon_name;

    // The menu is built before the indicator exists, so a panel never sees a half-built menu.
    tray->m_menu = gtk_menu_new();
    g_object_ref_sink(tray->m_menu);
    for (const auto& item : tray->m_spec.menu) {
        GtkWidget* widget = nullptr;
        if (item.id.empty()) {
            widget = gtk_separator_menu_item_new();
        } else {
            widget = gtk_menu_item_new_with_label(item.label.c_str());
            gtk_widget_set_name(widget, item.id.c_str());
            g_signal_connect_data(widget, "activate", G_CALLBACK(&on_item_activated),
                                  new ItemContext{&tray->m_spec, item.id}, &free_item_context, GConnectFlags{});
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(tray->m_menu), widget);
    }
    gtk_widget_show_all(tray->m_menu);

    tray->m_indicator = app_indicator_new(tray->m_spec.id.c_str(), icon_name, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!tray->m_indicator) return fail("the tray icon could not be created");
    if (!icon_directory.empty()) app_indicator_set_icon_theme_path(tray->m_indicator, icon_directory.c_str());
    // AppIndicator has no tooltip; the title is what panels show for the item on hover.
    app_indicator_set_icon_full(tray->m_indicator, icon_name, tray->m_spec.tooltip.c_str());
    app_indicator_set_title(tray->m_indicator, tray->m_spec.tooltip.c_str());
    app_indicator_set_menu(tray->m_indicator, GTK_MENU(tray->m_menu));
    app_indicator_set_status(tray->m_indicator, APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

GtkTray::~GtkTray() {
    if (m_indicator) g_object_unref(m_indicator);
    if (m_menu) {
        gtk_widget_destroy(m_menu);
        g_object_unref(m_menu);
    }
}

}  // namespace tarvenol::gtk
