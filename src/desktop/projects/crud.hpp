// The personal-project commands over the local database: list in card order, create, edit,
// reorder and delete (with the cloud copy of a synced project and its Claude Code marketplace).
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::projects {

inline constexpr std::string_view kCrudTarget = "brackenfold_desktop_lib::commands::project::crud";

// Rebuilds the tray's recent-project menu; empty where no tray runs.
using TrayRebuild = std::function<std::expected<void, AppError>()>;

// Every id's package part (before its last "@", unless that is first or last) must hold a
// "/": validation_error "Package '{}' is missing its creator prefix. Expected format:
// creator/package-name[@version]." for the first that does not.
std::expected<void, AppError>
validate_package_ids_have_creator(const std::vector<std::string>& ids);

// The signed-in account's projects (the unowned ones when signed out), claiming unowned rows
// for a signed-in account and numbering unordered rows first.
std::expected<std::vector<Project>, AppError> get_projects();

std::expected<Project, AppError> create_project(const CreateProjectRequest& request,
                                                const TrayRebuild& tray);
std::expected<Project, AppError> update_project(const UpdateProjectRequest& request,
                                                const TrayRebuild& tray);
// Positions 0, 1, ... in the given order, all or none.
std::expected<void, AppError> reorder_projects(const std::vector<std::string>& ordered_ids,
                                               const TrayRebuild& tray);
// An id without a row is no error. A synced project is deleted on the service at once; when
// that fails, the tombstone left behind is retried by the next push or pull.
std::expected<void, AppError> delete_project(const api::ApiClient& api, std::string_view id,
                                             const TrayRebuild& tray);

} // namespace desktop::projects
