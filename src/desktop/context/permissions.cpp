#include "desktop/context/permissions.hpp"

#include "webview/acl/manifest_builder.hpp"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace desktop::context {
namespace {

using webview::acl::CommandPermission;
using webview::acl::ManifestMap;
using webview::acl::ModuleManifest;

using Names = std::initializer_list<std::string_view>;

ModuleManifest module(Names commands, Names default_members) {
  const std::vector<std::string_view> c(commands);
  const std::vector<std::string_view> d(default_members);
  return webview::acl::standard_module(c, d);
}

void add_permission(ModuleManifest& m, std::string id, Names allowed, Names denied) {
  CommandPermission p;
  p.identifier = id;
  for (const auto a : allowed)
    p.allowed_commands.emplace_back(a);
  for (const auto d : denied)
    p.denied_commands.emplace_back(d);
  m.permissions.emplace(std::move(id), std::move(p));
}

ModuleManifest window_module() {
  return module({"activity_name",
                 "available_monitors",
                 "center",
                 "close",
                 "create",
                 "current_monitor",
                 "cursor_position",
                 "destroy",
                 "get_all_windows",
                 "hide",
                 "inner_position",
                 "inner_size",
                 "internal_toggle_maximize",
                 "is_always_on_top",
                 "is_closable",
                 "is_decorated",
                 "is_enabled",
                 "is_focused",
                 "is_fullscreen",
                 "is_maximizable",
                 "is_maximized",
                 "is_minimizable",
                 "is_minimized",
                 "is_resizable",
                 "is_visible",
                 "maximize",
                 "minimize",
                 "monitor_from_point",
                 "outer_position",
                 "outer_size",
                 "primary_monitor",
                 "request_user_attention",
                 "scale_factor",
                 "scene_identifier",
                 "set_always_on_bottom",
                 "set_always_on_top",
                 "set_background_color",
                 "set_badge_count",
                 "set_badge_label",
                 "set_closable",
                 "set_content_protected",
                 "set_cursor_grab",
                 "set_cursor_icon",
                 "set_cursor_position",
                 "set_cursor_visible",
                 "set_decorations",
                 "set_effects",
                 "set_enabled",
                 "set_focus",
                 "set_focusable",
                 "set_fullscreen",
                 "set_icon",
                 "set_ignore_cursor_events",
                 "set_max_size",
                 "set_maximizable",
                 "set_min_size",
                 "set_minimizable",
                 "set_overlay_icon",
                 "set_position",
                 "set_progress_bar",
                 "set_resizable",
                 "set_shadow",
                 "set_simple_fullscreen",
                 "set_size",
                 "set_size_constraints",
                 "set_skip_taskbar",
                 "set_theme",
                 "set_title",
                 "set_title_bar_style",
                 "set_visible_on_all_workspaces",
                 "show",
                 "start_dragging",
                 "start_resize_dragging",
                 "theme",
                 "title",
                 "toggle_maximize",
                 "unmaximize",
                 "unminimize"},
                {"allow-get-all-windows",    "allow-scale-factor",
                 "allow-inner-position",     "allow-outer-position",
                 "allow-inner-size",         "allow-outer-size",
                 "allow-is-fullscreen",      "allow-is-minimized",
                 "allow-is-maximized",       "allow-is-focused",
                 "allow-is-decorated",       "allow-is-resizable",
                 "allow-is-maximizable",     "allow-is-minimizable",
                 "allow-is-closable",        "allow-is-visible",
                 "allow-is-enabled",         "allow-title",
                 "allow-current-monitor",    "allow-primary-monitor",
                 "allow-monitor-from-point", "allow-available-monitors",
                 "allow-cursor-position",    "allow-theme",
                 "allow-is-always-on-top",   "allow-activity-name",
                 "allow-scene-identifier",   "allow-internal-toggle-maximize"});
}

} // namespace

ManifestMap module_manifests() {
  ManifestMap m;
  m["autostart"] = module({"disable", "enable", "is_enabled"},
                          {"allow-enable", "allow-disable", "allow-is-enabled"});
  m["core"] = module({}, {"core:path:default", "core:event:default", "core:window:default",
                          "core:webview:default", "core:app:default", "core:image:default",
                          "core:resources:default", "core:menu:default", "core:tray:default"});
  m["core:app"] =
      module({"app_hide", "app_show", "bundle_type", "default_window_icon",
              "fetch_data_store_identifiers", "identifier", "name", "register_listener",
              "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
              "supports_multiple_windows", "webview_version", "version"},
             {"allow-version", "allow-name", "allow-webview-version", "allow-identifier",
              "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
              "allow-supports-multiple-windows"});
  m["core:event"] = module({"emit", "emit_to", "listen", "unlisten"},
                           {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"});
  m["core:image"] =
      module({"from_bytes", "from_path", "new", "rgba", "size"},
             {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"});
  m["core:menu"] = module({"new",
                           "append",
                           "prepend",
                           "insert",
                           "remove",
                           "remove_at",
                           "items",
                           "get",
                           "popup",
                           "create_default",
                           "set_as_app_menu",
                           "set_as_window_menu",
                           "text",
                           "set_text",
                           "is_enabled",
                           "set_enabled",
                           "set_accelerator",
                           "set_as_windows_menu_for_nsapp",
                           "set_as_help_menu_for_nsapp",
                           "is_checked",
                           "set_checked",
                           "set_icon"},
                          {"allow-new",
                           "allow-append",
                           "allow-prepend",
                           "allow-insert",
                           "allow-remove",
                           "allow-remove-at",
                           "allow-items",
                           "allow-get",
                           "allow-popup",
                           "allow-create-default",
                           "allow-set-as-app-menu",
                           "allow-set-as-window-menu",
                           "allow-text",
                           "allow-set-text",
                           "allow-is-enabled",
                           "allow-set-enabled",
                           "allow-set-accelerator",
                           "allow-set-as-windows-menu-for-nsapp",
                           "allow-set-as-help-menu-for-nsapp",
                           "allow-is-checked",
                           "allow-set-checked",
                           "allow-set-icon"});
  m["core:path"] =
      module({"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
              "resolve_directory"},
             {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
              "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"});
  m["core:resources"] = module({"close"}, {"allow-close"});
  m["core:tray"] =
      module({"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip",
              "set_title", "set_visible", "set_temp_dir_path", "set_icon_as_template",
              "set_icon_with_as_template", "set_show_menu_on_left_click"},
             {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon",
              "allow-set-menu", "allow-set-tooltip", "allow-set-title", "allow-set-visible",
              "allow-set-temp-dir-path", "allow-set-icon-as-template",
              "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"});
  m["core:webview"] =
      module({"clear_all_browsing_data", "create_webview", "create_webview_window",
              "get_all_webviews", "internal_toggle_devtools", "print", "reparent",
              "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
              "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
              "webview_hide", "webview_position", "webview_show", "webview_size"},
             {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
              "allow-internal-toggle-devtools"});
  m["core:window"] = window_module();
  m["deep-link"] =
      module({"get_current", "is_registered", "register", "unregister"}, {"allow-get-current"});
  auto dialog = module({"message", "open", "save"}, {"allow-message", "allow-save", "allow-open"});
  add_permission(dialog, "allow-ask", {"message"}, {});
  add_permission(dialog, "allow-confirm", {"message"}, {});
  add_permission(dialog, "deny-ask", {}, {"message"});
  add_permission(dialog, "deny-confirm", {}, {"message"});
  m["dialog"] = std::move(dialog);
  m["log"] = module({"log"}, {"allow-log"});
  auto opener = module({"open_path", "open_url", "reveal_item_in_dir"},
                       {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"});
  CommandPermission urls;
  urls.identifier = "allow-default-urls";
  urls.scope.allow = std::vector<std::string>{R"({"url":"mailto:*"})", R"({"url":"tel:*"})",
                                              R"({"url":"http://*"})", R"({"url":"https://*"})"};
  opener.permissions.emplace(urls.identifier, std::move(urls));
  m["opener"] = std::move(opener);
  m["process"] = module({"exit", "restart"}, {"allow-exit", "allow-restart"});
  m["updater"] =
      module({"check", "download", "download_and_install", "install"},
             {"allow-check", "allow-download", "allow-install", "allow-download-and-install"});
  m["window-state"] = module({"filename", "restore_state", "save_window_state"},
                             {"allow-filename", "allow-restore-state", "allow-save-window-state"});
  return m;
}

std::expected<webview::acl::ResolvedAcl, webview::acl::GrantError>
resolved_allow_list(const ManifestMap& manifests) {
  webview::acl::GrantRule rule;
  rule.granted_modules = {"core",   "autostart", "deep-link", "dialog",
                          "opener", "process",   "updater",   "window-state"};
  rule.windows = {"cropper", "main"};
  rule.extra_windows["plugin:event|listen"] = {"logs"};
  rule.extra_windows["plugin:event|unlisten"] = {"logs"};
  return webview::acl::resolve_grants(manifests, rule);
}

} // namespace desktop::context
