#include "desktop/db/mod.hpp"

#include "base/time/rfc3339.hpp"
#include "desktop/db/error.hpp"
#include "desktop/environment/env.hpp"

namespace desktop::db {

const std::string_view kSchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS projects (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    houdini_version TEXT NOT NULL,
    description TEXT,
    platform TEXT,
    houdini_path TEXT,
    scene_path TEXT,
    hip_path TEXT,
    env_vars TEXT,
    env_var_methods TEXT NOT NULL DEFAULT '{}',
    package_ids TEXT NOT NULL DEFAULT '[]',
    disabled_package_ids TEXT NOT NULL DEFAULT '[]',
    disabled_env_vars TEXT NOT NULL DEFAULT '[]',
    banner_url TEXT,
    splash_url TEXT,
    organization_slug TEXT,
    sync_status TEXT NOT NULL DEFAULT 'local',
    remote_id TEXT,
    last_used TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    include_default_package INTEGER NOT NULL DEFAULT 1,
    sort_order INTEGER,
    user_id TEXT
);
CREATE INDEX IF NOT EXISTS idx_projects_user_id ON projects(user_id);
CREATE INDEX IF NOT EXISTS idx_projects_sync_status ON projects(sync_status);
CREATE INDEX IF NOT EXISTS idx_projects_remote_id ON projects(remote_id);
CREATE INDEX IF NOT EXISTS idx_projects_organization_slug ON projects(organization_slug);
CREATE INDEX IF NOT EXISTS idx_projects_name_org ON projects(name, organization_slug);
CREATE UNIQUE INDEX IF NOT EXISTS idx_projects_unique_name_org
    ON projects(name, organization_slug) WHERE organization_slug IS NOT NULL;

CREATE TABLE IF NOT EXISTS shared_project_cache (
    id TEXT PRIMARY KEY,
    organization_slug TEXT NOT NULL,
    team_name TEXT,
    team_slug TEXT,
    name TEXT NOT NULL,
    description TEXT,
    houdini_version TEXT,
    platform TEXT,
    houdini_path TEXT,
    scene_path TEXT,
    hip_path TEXT,
    env_vars TEXT NOT NULL DEFAULT '{}',
    env_var_methods TEXT NOT NULL DEFAULT '{}',
    package_ids TEXT NOT NULL DEFAULT '[]',
    disabled_package_ids TEXT NOT NULL DEFAULT '[]',
    disabled_env_vars TEXT NOT NULL DEFAULT '[]',
    banner_url TEXT,
    splash_url TEXT,
    version INTEGER NOT NULL DEFAULT 1,
    packages_synced INTEGER NOT NULL DEFAULT 0,
    packages_sync_error TEXT,
    updated_at TEXT NOT NULL,
    cached_at TEXT NOT NULL,
    include_default_package INTEGER NOT NULL DEFAULT 1,
    last_used TEXT,
    sort_order INTEGER
);
CREATE INDEX IF NOT EXISTS idx_spc_org ON shared_project_cache(organization_slug);

CREATE TABLE IF NOT EXISTS managed_houdini_installations (
    id TEXT PRIMARY KEY,
    version TEXT NOT NULL,
    build_number TEXT NOT NULL,
    platform TEXT NOT NULL,
    installed_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS dev_packages (
    name TEXT NOT NULL,
    target_id TEXT NOT NULL,
    path TEXT NOT NULL,
    created_at TEXT NOT NULL,
    PRIMARY KEY (name, target_id)
);
CREATE INDEX IF NOT EXISTS idx_dev_packages_target ON dev_packages(target_id);

CREATE TABLE IF NOT EXISTS local_packages (
    name TEXT NOT NULL,
    target_id TEXT NOT NULL,
    path TEXT NOT NULL,
    created_at TEXT NOT NULL,
    PRIMARY KEY (name, target_id)
);
CREATE INDEX IF NOT EXISTS idx_local_packages_target ON local_packages(target_id);

CREATE TABLE IF NOT EXISTS project_launch_editions (
    target_id TEXT PRIMARY KEY,
    edition TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS team_project_drafts (
    project_id TEXT PRIMARY KEY,
    org_slug TEXT NOT NULL,
    team_slug TEXT NOT NULL,
    data TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_tpd_org ON team_project_drafts(org_slug);
)sql";

std::expected<std::filesystem::path, AppError> db_path() {
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(home.error());
  return *home / kDbFileName;
}

std::expected<Connection, AppError> open_db_at(const std::filesystem::path& file) {
  auto connection = sqlite::Connection::open(file);
  if (!connection)
    return std::unexpected(db_error("Failed to open database: {}", connection.error().message));
  if (auto set = connection->execute_batch("PRAGMA busy_timeout=5000;"); !set) {
    connection->close();
    return std::unexpected(db_error("Failed to set busy_timeout: {}", set.error().message));
  }
  return std::move(*connection);
}

std::expected<Connection, AppError> open_db() {
  auto path = db_path();
  if (!path)
    return std::unexpected(path.error());
  return open_db_at(*path);
}

std::expected<void, AppError> insert_managed_installation(Connection& db, std::string_view id,
                                                          std::string_view version,
                                                          std::string_view build_number,
                                                          std::string_view platform) {
  auto done =
      db.execute("INSERT OR REPLACE INTO managed_houdini_installations (id, version, build_number, "
                 "platform, installed_at) VALUES (?1, ?2, ?3, ?4, ?5)",
                 id, version, build_number, platform, base::time::now_rfc3339());
  if (!done)
    return std::unexpected(
        db_error("Failed to insert managed installation: {}", done.error().message));
  return {};
}

std::expected<std::vector<ManagedInstallation>, AppError>
list_managed_installations(Connection& db) {
  auto stmt = db.prepare("SELECT id, version, build_number, platform, installed_at FROM "
                         "managed_houdini_installations ORDER BY installed_at DESC");
  if (!stmt)
    return std::unexpected(
        db_error("Failed to query managed installations: {}", stmt.error().message));
  std::vector<ManagedInstallation> rows;
  bool first = true;
  for (;;) {
    auto more = stmt->step();
    if (!more) {
      if (first)
        return std::unexpected(
            db_error("Failed to read managed installations: {}", more.error().message));
      break; // the rows read so far stand
    }
    first = false;
    if (!*more)
      break;
    auto id = stmt->text(0);
    auto version = stmt->text(1);
    auto build = stmt->text(2);
    auto platform = stmt->text(3);
    auto installed = stmt->text(4);
    if (!id || !version || !build || !platform || !installed)
      continue;
    rows.push_back({*id, *version, *build, *platform, *installed});
  }
  return rows;
}

std::expected<void, AppError> delete_managed_installation(Connection& db, std::string_view id) {
  auto done = db.execute("DELETE FROM managed_houdini_installations WHERE id = ?1", id);
  if (!done)
    return std::unexpected(
        db_error("Failed to delete managed installation: {}", done.error().message));
  return {};
}

} // namespace desktop::db
