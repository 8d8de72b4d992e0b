#include "desktop/teams/draft_data.hpp"

namespace desktop::teams {

std::optional<nlohmann::json> draft_data(std::optional<TeamProjectDraft> draft) {
  if (!draft)
    return std::nullopt;
  return std::move(draft->data);
}

} // namespace desktop::teams
