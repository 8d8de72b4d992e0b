// An organization's teams, their members and the organization members who could join, and the
// requests that create and change teams, memberships and team projects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "desktop/records/project.hpp"

namespace desktop {

struct SampleMember {
  std::string user_id;
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
};

struct Team {
  std::string id;
  std::string name;
  std::string slug;
  std::optional<std::string> description;
  std::optional<bool> is_private;
  std::optional<std::int64_t> member_count;
  std::optional<std::string> role;
  std::optional<std::vector<SampleMember>> sample_members;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};

// The body of the team list of an organization.
struct TeamsResponse {
  std::vector<Team> teams;
};

struct TeamMember {
  std::string user_id;
  std::string email;
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
  std::string role;
  std::optional<std::string> joined_at;
};

struct AvailableTeamMember {
  std::string user_id;
  std::string email;
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
  std::string organization_role;
  std::optional<std::string> joined_at;
};

struct TeamMembersWithAvailable {
  std::vector<TeamMember> members;
  std::vector<AvailableTeamMember> available;
};

struct AddTeamMemberRequest {
  std::string user_id;
  std::string role;
};

struct UpdateTeamMemberRequest {
  std::string role;
};

struct CreateTeamRequest {
  std::string name;
  std::optional<std::string> description;
  std::optional<bool> is_private;
};

struct UpdateTeamRequest {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<bool> is_private;
};

struct CreateTeamProjectRequest {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> houdini_version;
  std::optional<Platform> platform;
  std::optional<std::string> houdini_path;
  std::optional<std::string> scene_path;
  std::optional<std::string> hip_path;
  std::optional<EnvVars> env_vars;
  std::optional<EnvVarMethods> env_var_methods;
  std::optional<std::vector<std::string>> package_ids;
  std::optional<std::vector<std::string>> disabled_package_ids;
  std::optional<std::vector<std::string>> disabled_env_vars;
  std::optional<std::string> banner_url;
  std::optional<std::string> splash_url;
  std::optional<bool> include_default_package;
};

const base::codec::RecordDesc& describe(base::codec::Tag<SampleMember>);
const base::codec::RecordDesc& describe(base::codec::Tag<Team>);
const base::codec::RecordDesc& describe(base::codec::Tag<TeamsResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<TeamMember>);
const base::codec::RecordDesc& describe(base::codec::Tag<AvailableTeamMember>);
const base::codec::RecordDesc& describe(base::codec::Tag<TeamMembersWithAvailable>);
const base::codec::RecordDesc& describe(base::codec::Tag<AddTeamMemberRequest>);
const base::codec::RecordDesc& describe(base::codec::Tag<UpdateTeamMemberRequest>);
const base::codec::RecordDesc& describe(base::codec::Tag<CreateTeamRequest>);
const base::codec::RecordDesc& describe(base::codec::Tag<UpdateTeamRequest>);
const base::codec::RecordDesc& describe(base::codec::Tag<CreateTeamProjectRequest>);

} // namespace desktop
