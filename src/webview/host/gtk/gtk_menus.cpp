#include "webview/host/gtk/gtk_menus.hpp"

#include "base/log/log.hpp"
#include "webview/host/gtk/gtk_window.hpp"
#include "webview/host/native_menus.hpp"

#include <gio/gio.h>
#include <gmodule.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace webview {
namespace {

constexpr std::string_view kLogTarget = "webview::tray";

// What a menu item's "activate" signal carries.
struct ItemData {
  std::string id;
  std::shared_ptr<MenuActivated> on_item;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<ItemData*>(data);
  if (*item->on_item)
    (*item->on_item)(item->id);
}

GtkWidget* build_menu(const std::vector<MenuEntry>& entries,
                      const std::shared_ptr<MenuActivated>& on_item);

// Appends the entries to a menu or a menu bar.
void fill_shell(GtkMenuShell* shell, const std::vector<MenuEntry>& entries,
                const std::shared_ptr<MenuActivated>& on_item) {
  for (const auto& entry : entries) {
    GtkWidget* widget = nullptr;
    switch (entry.kind) {
    case MenuEntry::Kind::Separator: widget = gtk_separator_menu_item_new(); break;
    case MenuEntry::Kind::Check:
      widget = gtk_check_menu_item_new_with_label(entry.text.c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), entry.checked);
      break;
    case MenuEntry::Kind::Submenu:
      widget = gtk_menu_item_new_with_label(entry.text.c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), build_menu(entry.items, on_item));
      break;
    case MenuEntry::Kind::Item: widget = gtk_menu_item_new_with_label(entry.text.c_str()); break;
    }
    gtk_widget_set_sensitive(widget, entry.enabled);
    if (entry.kind == MenuEntry::Kind::Item || entry.kind == MenuEntry::Kind::Check) {
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(on_activate), new ItemData{entry.id, on_item},
          [](gpointer data, GClosure*) { delete static_cast<ItemData*>(data); },
          static_cast<GConnectFlags>(0));
    }
    gtk_menu_shell_append(shell, widget);
  }
}

GtkWidget* build_menu(const std::vector<MenuEntry>& entries,
                      const std::shared_ptr<MenuActivated>& on_item) {
  GtkWidget* menu = gtk_menu_new();
  fill_shell(GTK_MENU_SHELL(menu), entries, on_item);
  gtk_widget_show_all(menu);
  return menu;
}

// A StatusNotifier host: the watcher holds a name on the session bus. No bus, no host.
bool tray_host_running() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const auto bus_socket = std::filesystem::path(g_get_user_runtime_dir()) / "bus";
  std::error_code error;
  if ((address == nullptr || *address == '\0') && !std::filesystem::exists(bus_socket, error))
    return false;
  GError* failure = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (bus == nullptr) {
    g_clear_error(&failure);
    return false;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &failure);
  g_object_unref(bus);
  if (reply == nullptr) {
    g_clear_error(&failure);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

// The few AppIndicator calls the tray needs, from the library loaded at first use, so that
// programs that never show a tray icon never load it.
struct AppIndicatorApi {
  using New = gpointer (*)(const gchar*, const gchar*, int);
  using SetStatus = void (*)(gpointer, int);
  using SetMenu = void (*)(gpointer, GtkMenu*);
  using SetIconFull = void (*)(gpointer, const gchar*, const gchar*);
  using SetThemePath = void (*)(gpointer, const gchar*);
  using SetTitle = void (*)(gpointer, const gchar*);
  New create = nullptr;
  SetStatus set_status = nullptr;
  SetMenu set_menu = nullptr;
  SetIconFull set_icon_full = nullptr;
  SetThemePath set_icon_theme_path = nullptr;
  SetTitle set_title = nullptr;

  static const AppIndicatorApi* load() {
    static const AppIndicatorApi* api = []() -> const AppIndicatorApi* {
      GModule* module = g_module_open("libayatana-appindicator3.so.1", G_MODULE_BIND_LAZY);
      if (module == nullptr) {
        base::log::warn(kLogTarget, "the AppIndicator library cannot be loaded: {}",
                        g_module_error());
        return nullptr;
      }
      static AppIndicatorApi loaded;
      const bool all = g_module_symbol(module, "app_indicator_new",
                                       reinterpret_cast<gpointer*>(&loaded.create)) &&
                       g_module_symbol(module, "app_indicator_set_status",
                                       reinterpret_cast<gpointer*>(&loaded.set_status)) &&
                       g_module_symbol(module, "app_indicator_set_menu",
                                       reinterpret_cast<gpointer*>(&loaded.set_menu)) &&
                       g_module_symbol(module, "app_indicator_set_icon_full",
                                       reinterpret_cast<gpointer*>(&loaded.set_icon_full)) &&
                       g_module_symbol(module, "app_indicator_set_icon_theme_path",
                                       reinterpret_cast<gpointer*>(&loaded.set_icon_theme_path)) &&
                       g_module_symbol(module, "app_indicator_set_title",
                                       reinterpret_cast<gpointer*>(&loaded.set_title));
      if (!all) {
        base::log::warn(kLogTarget, "the AppIndicator library lacks a function it should have");
        return nullptr;
      }
      g_module_make_resident(module);
      return &loaded;
    }();
    return api;
  }
};

constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusPassive = 0;
constexpr int kStatusActive = 1;

class AppIndicatorView final : public TrayView {
public:
  AppIndicatorView(const AppIndicatorApi& api, MenuActivated on_item)
      : api_(api), on_item_(std::make_shared<MenuActivated>(std::move(on_item))) {}
  ~AppIndicatorView() override {
    if (indicator_ != nullptr) {
      api_.set_status(indicator_, kStatusPassive);
      g_object_unref(indicator_);
    }
    if (menu_ != nullptr)
      g_object_unref(menu_);
    std::error_code error;
    if (!icon_file_.empty())
      std::filesystem::remove(icon_file_, error);
  }

  void update(const TrayIconState& state) override {
    if (indicator_ == nullptr) {
      indicator_ = api_.create(state.id.c_str(), "", kCategoryApplicationStatus);
      if (indicator_ == nullptr)
        return;
    }
    update_icon(state);
    const std::string& title = state.title.empty() ? state.tooltip : state.title;
    api_.set_title(indicator_, title.c_str());
    // An indicator shows only with a menu; an empty one stands in.
    GtkWidget* menu = build_menu(state.menu, on_item_);
    g_object_ref_sink(menu);
    api_.set_menu(indicator_, GTK_MENU(menu));
    if (menu_ != nullptr)
      g_object_unref(menu_);
    menu_ = menu;
    api_.set_status(indicator_, state.visible ? kStatusActive : kStatusPassive);
  }

private:
  void update_icon(const TrayIconState& state) {
    if (!state.icon || state.icon == shown_icon_)
      return;
    auto png = state.icon->encode_png();
    if (!png) {
      base::log::warn(kLogTarget, "the tray icon cannot be encoded: {}", png.error().message());
      return;
    }
    std::filesystem::path dir =
        state.temp_dir.empty() ? std::filesystem::path(g_get_user_runtime_dir()) / "webview-tray"
                               : state.temp_dir;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, error);
    // A new name for each picture: hosts cache icons by name.
    const std::string name = state.id + "-" + std::to_string(++serial_);
    const auto file = dir / (name + ".png");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
    api_.set_icon_theme_path(indicator_, dir.c_str());
    api_.set_icon_full(indicator_, name.c_str(), state.tooltip.c_str());
    if (!icon_file_.empty())
      std::filesystem::remove(icon_file_, error);
    icon_file_ = file;
    shown_icon_ = state.icon;
  }

  const AppIndicatorApi& api_;
  std::shared_ptr<MenuActivated> on_item_;
  gpointer indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  std::shared_ptr<const Image> shown_icon_;
  std::filesystem::path icon_file_;
  std::uint64_t serial_ = 0;
};

class GtkNativeMenus final : public NativeMenus {
public:
  std::unique_ptr<TrayView> create_tray(MenuActivated on_item) override {
    if (!tray_host_running())
      return nullptr;
    const AppIndicatorApi* api = AppIndicatorApi::load();
    if (api == nullptr)
      return nullptr;
    return std::make_unique<AppIndicatorView>(*api, std::move(on_item));
  }

  std::expected<void, PopupError> popup(Window& window, const std::vector<MenuEntry>& entries,
                                        std::optional<PhysicalPosition> at,
                                        MenuActivated on_item) override {
    auto* gtk_window = dynamic_cast<GtkHostWindow*>(&window);
    if (gtk_window == nullptr || gtk_window->widget() == nullptr)
      return std::unexpected(ForeignWindow{});
    GdkWindow* gdk = gtk_widget_get_window(gtk_window->widget());
    if (gdk == nullptr)
      return std::unexpected(WindowNotShown{});
    GtkWidget* menu = build_menu(entries, std::make_shared<MenuActivated>(std::move(on_item)));
    gtk_menu_attach_to_widget(GTK_MENU(menu), gtk_window->widget(), nullptr);
    // The menu goes away once it is closed, after its item's signal has run.
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* m, gpointer) {
                       g_idle_add(
                           [](gpointer w) -> gboolean {
                             gtk_widget_destroy(GTK_WIDGET(w));
                             return G_SOURCE_REMOVE;
                           },
                           m);
                     }),
                     nullptr);
    GdkRectangle rect{0, 0, 1, 1};
    const int scale = gtk_widget_get_scale_factor(gtk_window->widget());
    if (at) {
      rect.x = at->x / scale;
      rect.y = at->y / scale;
    } else {
      GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
      if (seat != nullptr)
        gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), &rect.x, &rect.y, nullptr);
    }
    gtk_menu_popup_at_rect(GTK_MENU(menu), gdk, &rect, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
    return {};
  }

  std::expected<void, PopupError> set_window_menu(Window& window,
                                                  const std::optional<std::vector<MenuEntry>>& menu,
                                                  MenuActivated on_item) override {
    auto* gtk_window = dynamic_cast<GtkHostWindow*>(&window);
    if (gtk_window == nullptr || gtk_window->widget() == nullptr)
      return std::unexpected(ForeignWindow{});
    if (!menu) {
      gtk_window->set_menu_bar(nullptr);
      return {};
    }
    GtkWidget* bar = gtk_menu_bar_new();
    fill_shell(GTK_MENU_SHELL(bar), *menu, std::make_shared<MenuActivated>(std::move(on_item)));
    gtk_window->set_menu_bar(bar);
    return {};
  }
};

} // namespace

std::unique_ptr<NativeMenus> make_gtk_native_menus() {
  return std::make_unique<GtkNativeMenus>();
}

} // namespace webview
