#include "desktop/tray/tray_menu.hpp"

#include <fmt/core.h>

#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/context/identity.hpp"
#include "desktop/db/meta.hpp"

namespace desktop::tray {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::tray";

// Team projects come from the cache only while it belongs to the signed-in account: after a
// sign-out it still holds the last account's projects until another account signs in.
constexpr std::string_view kRecentProjectsSql =
    "SELECT id, name, last_used FROM projects WHERE user_id IS ?2 "
    "UNION ALL "
    "SELECT id, name, last_used FROM shared_project_cache WHERE last_used IS NOT NULL "
    "AND ?2 IS NOT NULL AND ?2 = (SELECT value FROM meta WHERE key = ?3) "
    "ORDER BY last_used DESC LIMIT ?1";

TrayMenuItem item(std::string id, std::string label, bool enabled = true) {
  return {TrayMenuItem::Kind::Item, std::move(id), std::move(label), enabled, {}};
}

TrayMenuItem separator() {
  return {TrayMenuItem::Kind::Separator, "", "", true, {}};
}

} // namespace

std::expected<std::vector<RecentProject>, std::string>
query_recent_projects(db::Connection& db, const std::optional<std::string>& user_id) {
  auto stmt = db.prepare(kRecentProjectsSql);
  if (!stmt)
    return std::unexpected("Failed to prepare recent projects query: " + stmt.error().message);
  if (auto bound = stmt->bind_all(static_cast<std::int64_t>(kRecentProjectsLimit), user_id,
                                  db::kLastUserIdKey);
      !bound)
    return std::unexpected("Failed to query recent projects: " + bound.error().message);
  std::vector<RecentProject> projects;
  for (;;) {
    auto row = stmt->step();
    if (!row)
      return std::unexpected("Failed to query recent projects: " + row.error().message);
    if (!*row)
      break;
    auto id = stmt->text(0);
    if (!id)
      return std::unexpected("Failed to map recent project: " + id.error().message);
    auto name = stmt->text(1);
    if (!name)
      return std::unexpected("Failed to map recent project: " + name.error().message);
    projects.push_back({std::move(*id), std::move(*name)});
  }
  return projects;
}

std::vector<TrayMenuItem> tray_menu_items(const std::vector<RecentProject>& recent) {
  TrayMenuItem projects{
      TrayMenuItem::Kind::Submenu, "recent_projects", "Recent Projects", true, {}};
  for (const RecentProject& project : recent)
    projects.items.push_back(item(std::string(kLaunchProjectPrefix) + project.id, project.name));
  if (recent.empty())
    projects.items.push_back(item("no_projects", "No projects yet", false));
  return {
      item("show", "Show Brackenfold"),
      separator(),
      std::move(projects),
      separator(),
      item("check_updates", "Check for Updates"),
      item("changelog", "What's New"),
      item("docs", "Documentation"),
      separator(),
      item("about", fmt::format("About Brackenfold v{}", context::kVersion), false),
      item("restart", "Restart"),
      item("quit", "Quit"),
  };
}

std::optional<std::string> signed_in_user_id() {
  return api::current_user_id();
}

std::vector<TrayMenuItem> build_tray_menu(const std::optional<std::string>& user_id) {
  std::vector<RecentProject> recent;
  if (auto db = db::open_db(); !db) {
    base::log::warn(kTarget, "Tray menu: failed to open database: {}", db.error().message);
  } else if (auto listed = query_recent_projects(*db, user_id); !listed) {
    base::log::warn(kTarget, "Tray menu: failed to load recent projects: {}", listed.error());
  } else {
    recent = std::move(*listed);
  }
  return tray_menu_items(recent);
}

} // namespace desktop::tray
