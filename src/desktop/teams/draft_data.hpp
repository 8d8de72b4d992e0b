// The payload of a team project's unpublished local draft, as laid over the team project
// before an action.
#pragma once

#include "desktop/records/team_draft.hpp"

#include <optional>

namespace desktop::teams {

// The draft's data when there is a draft; its other fields are dropped.
std::optional<nlohmann::json> draft_data(std::optional<TeamProjectDraft> draft);

} // namespace desktop::teams
