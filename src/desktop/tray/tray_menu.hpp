// The tray icon's menu as the application describes it: show, the five most recently used
// projects (launchable from the tray), updates, documentation, about, restart and quit. The
// menu is built from the database each time the recent projects may have changed.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"

namespace desktop::tray {

inline constexpr std::size_t kRecentProjectsLimit = 5;
inline constexpr std::string_view kLaunchProjectPrefix = "launch_proj_";

struct RecentProject {
  std::string id;
  std::string name;
  bool operator==(const RecentProject&) const = default;
};

// One entry of the menu: an item, a submenu (with its items) or a separator.
struct TrayMenuItem {
  enum class Kind { Item, Submenu, Separator };
  Kind kind = Kind::Item;
  std::string id;
  std::string label;
  bool enabled = true;
  std::vector<TrayMenuItem> items; // a submenu's

  bool operator==(const TrayMenuItem&) const = default;
};

// The signed-in account's personal projects (the unowned ones when nobody is signed in) and,
// for a signed-in account, the team projects launched on this machine from its cache; the
// five launched last first, never-launched personal projects after all launched ones.
std::expected<std::vector<RecentProject>, std::string>
query_recent_projects(db::Connection& db, const std::optional<std::string>& user_id);

// The menu around a list of recent projects (the disabled "No projects yet" when empty).
std::vector<TrayMenuItem> tray_menu_items(const std::vector<RecentProject>& recent);

// The signed-in account's id from the stored sign-in; none when signed out.
std::optional<std::string> signed_in_user_id();

// The menu from the database now; database trouble is logged and leaves the recent projects
// empty.
std::vector<TrayMenuItem> build_tray_menu(const std::optional<std::string>& user_id);

} // namespace desktop::tray
