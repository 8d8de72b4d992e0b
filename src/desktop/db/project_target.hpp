// Resolves a project id to what a launch, prepare or package command acts on: a personal
// project, or failing that a cached team project (without any draft laid over it).
#pragma once

#include <expected>
#include <string_view>
#include <variant>

#include "desktop/db/mod.hpp"
#include "desktop/records/project.hpp"
#include "desktop/records/sync.hpp"

namespace desktop::db {

struct ProjectTarget {
  std::variant<Project, SharedProjectCache> target;

  bool is_personal() const { return std::holds_alternative<Project>(target); }
  const Project* personal() const { return std::get_if<Project>(&target); }
  const SharedProjectCache* team() const { return std::get_if<SharedProjectCache>(&target); }
};

// The personal lookup's failure is dropped; for an id in neither table the database_error
// "Project not found: {id}", otherwise the cache's failure is returned.
std::expected<ProjectTarget, AppError> project_target(Connection& db, std::string_view project_id);

// The same lookup on a connection of its own, released before the caller's long work starts.
std::expected<ProjectTarget, AppError> load_project_target(std::string_view project_id);

} // namespace desktop::db
