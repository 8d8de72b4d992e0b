// The commands over the local drafts of team projects: edits kept on this machine until they
// are published. The payload is stored as it came, unchecked against any record shape.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/team_draft.hpp"

namespace desktop::commands {

// Newest first.
std::expected<std::vector<TeamProjectDraft>, AppError>
team_project_draft_list(const context::CommandContext& context);

std::expected<TeamProjectDraft, AppError>
team_project_draft_save(const context::CommandContext& context, std::string project_id,
                        std::string org_slug, std::string team_slug, nlohmann::json data);

std::expected<Unit, AppError> team_project_draft_delete(const context::CommandContext& context,
                                                        std::string project_id);

} // namespace desktop::commands
