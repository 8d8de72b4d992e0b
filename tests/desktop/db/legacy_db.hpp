// Database files of older schema versions (27 to 34), built from what each version lacked:
// `user_id` arrived in 33, `disabled_env_vars` in 34, the cache's disabled lists in 35.
#pragma once

#include <fmt/core.h>

#include <string>

#include "desktop/db/mod.hpp"

namespace desktop::db::testing {

inline std::string legacy_schema(int version, bool with_launch_editions = true) {
  std::string projects =
      "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, houdini_version TEXT NOT "
      "NULL, description TEXT, platform TEXT, houdini_path TEXT, scene_path TEXT, hip_path TEXT, "
      "env_vars TEXT, env_var_methods TEXT NOT NULL DEFAULT '{}', package_ids TEXT NOT NULL "
      "DEFAULT '[]', disabled_package_ids TEXT NOT NULL DEFAULT '[]', ";
  if (version >= 34)
    projects += "disabled_env_vars TEXT NOT NULL DEFAULT '[]', ";
  projects +=
      "banner_url TEXT, splash_url TEXT, organization_slug TEXT, sync_status TEXT NOT NULL "
      "DEFAULT 'local', remote_id TEXT, last_used TEXT NOT NULL, created_at TEXT NOT NULL, "
      "updated_at TEXT NOT NULL, include_default_package INTEGER NOT NULL DEFAULT 1, sort_order "
      "INTEGER, legacy_flag TEXT";
  if (version >= 33)
    projects += ", user_id TEXT";
  projects += ");\n";
  std::string cache =
      "CREATE TABLE shared_project_cache (id TEXT PRIMARY KEY, organization_slug TEXT NOT NULL, "
      "name TEXT NOT NULL, version INTEGER NOT NULL DEFAULT 1, updated_at TEXT NOT NULL, "
      "cached_at TEXT NOT NULL);\n";
  std::string rest =
      "CREATE TABLE managed_houdini_installations (id TEXT PRIMARY KEY, version TEXT NOT NULL, "
      "build_number TEXT NOT NULL, platform TEXT NOT NULL, installed_at TEXT NOT NULL);\n"
      "CREATE TABLE dev_packages (name TEXT NOT NULL, target_id TEXT NOT NULL, path TEXT NOT "
      "NULL, created_at TEXT NOT NULL, PRIMARY KEY (name, target_id));\n"
      "CREATE TABLE local_packages (name TEXT NOT NULL, target_id TEXT NOT NULL, path TEXT NOT "
      "NULL, created_at TEXT NOT NULL, PRIMARY KEY (name, target_id));\n"
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
      "CREATE TABLE team_project_drafts (project_id TEXT PRIMARY KEY, org_slug TEXT NOT NULL, "
      "team_slug TEXT NOT NULL, data TEXT NOT NULL, updated_at TEXT NOT NULL);\n";
  if (with_launch_editions)
    rest += "CREATE TABLE project_launch_editions (target_id TEXT PRIMARY KEY, edition TEXT NOT "
            "NULL, updated_at TEXT NOT NULL);\n";
  return projects + cache + rest +
         fmt::format("INSERT INTO meta (key, value) VALUES ('schema_version', '{}');\n", version);
}

} // namespace desktop::db::testing
