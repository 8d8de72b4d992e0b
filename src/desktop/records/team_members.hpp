// Team members as the cloud service sends them, each entry's user nested inside it, and their
// flattening into the records the front-end gets (TeamMember, AvailableTeamMember).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "desktop/records/teams.hpp"

namespace desktop {

struct ApiMemberUser {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> avatar_url;
};

// The keys are read in this order in the array form: role, join date, user.
struct ApiTeamMember {
  std::string role;
  std::optional<std::string> joined_at;
  ApiMemberUser user;
};

struct ApiAvailableTeamMember {
  std::string organization_role;
  std::optional<std::string> joined_at;
  ApiMemberUser user;
};

// The body of /v1/organizations/{org}/teams/{team}/members?include=available.
struct TeamMembersWithAvailableResponse {
  std::vector<ApiTeamMember> members;
  std::vector<ApiAvailableTeamMember> available;
};

const base::codec::RecordDesc& describe(base::codec::Tag<ApiMemberUser>);
const base::codec::RecordDesc& describe(base::codec::Tag<ApiTeamMember>);
const base::codec::RecordDesc& describe(base::codec::Tag<ApiAvailableTeamMember>);
const base::codec::RecordDesc& describe(base::codec::Tag<TeamMembersWithAvailableResponse>);

// The user's values beside the entry's own; a user without e-mail gets the empty text, so the
// front-end record always holds a string. Keys the reader skipped are gone.
TeamMember flatten_team_member(ApiTeamMember member);
AvailableTeamMember flatten_available_member(ApiAvailableTeamMember member);
// Both lists flattened in the service's order and length; nothing sorted, filtered or merged.
TeamMembersWithAvailable flatten_team_members(TeamMembersWithAvailableResponse response);

} // namespace desktop
