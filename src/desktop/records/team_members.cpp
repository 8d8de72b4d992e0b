#include "desktop/records/team_members.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {
constexpr std::string_view kModule = "brackenfold_desktop_lib::api::types::teams";
}

const RecordDesc& describe(Tag<ApiMemberUser>) {
  using R = ApiMemberUser;
  static const RecordDesc desc = base::codec::record<R>("ApiMemberUser",
                                                        {
                                                            field<&R::id>("id"),
                                                            field<&R::name>("name"),
                                                            field<&R::email>("email"),
                                                            field<&R::avatar_url>("avatarUrl"),
                                                        },
                                                        kModule);
  return desc;
}

const RecordDesc& describe(Tag<ApiTeamMember>) {
  using R = ApiTeamMember;
  static const RecordDesc desc = base::codec::record<R>("ApiTeamMember",
                                                        {
                                                            field<&R::role>("role"),
                                                            field<&R::joined_at>("joinedAt"),
                                                            field<&R::user>("user"),
                                                        },
                                                        kModule);
  return desc;
}

const RecordDesc& describe(Tag<ApiAvailableTeamMember>) {
  using R = ApiAvailableTeamMember;
  static const RecordDesc desc =
      base::codec::record<R>("ApiAvailableTeamMember",
                             {
                                 field<&R::organization_role>("organizationRole"),
                                 field<&R::joined_at>("joinedAt"),
                                 field<&R::user>("user"),
                             },
                             kModule);
  return desc;
}

const RecordDesc& describe(Tag<TeamMembersWithAvailableResponse>) {
  using R = TeamMembersWithAvailableResponse;
  static const RecordDesc desc = base::codec::record<R>("TeamMembersWithAvailableResponse",
                                                        {
                                                            field<&R::members>("members"),
                                                            field<&R::available>("available"),
                                                        },
                                                        kModule);
  return desc;
}

TeamMember flatten_team_member(ApiTeamMember member) {
  return TeamMember{
      .user_id = std::move(member.user.id),
      .email = std::move(member.user.email).value_or(""),
      .name = std::move(member.user.name),
      .avatar_url = std::move(member.user.avatar_url),
      .role = std::move(member.role),
      .joined_at = std::move(member.joined_at),
  };
}

AvailableTeamMember flatten_available_member(ApiAvailableTeamMember member) {
  return AvailableTeamMember{
      .user_id = std::move(member.user.id),
      .email = std::move(member.user.email).value_or(""),
      .name = std::move(member.user.name),
      .avatar_url = std::move(member.user.avatar_url),
      .organization_role = std::move(member.organization_role),
      .joined_at = std::move(member.joined_at),
  };
}

TeamMembersWithAvailable flatten_team_members(TeamMembersWithAvailableResponse response) {
  TeamMembersWithAvailable flat;
  flat.members.reserve(response.members.size());
  for (auto& member : response.members)
    flat.members.push_back(flatten_team_member(std::move(member)));
  flat.available.reserve(response.available.size());
  for (auto& member : response.available)
    flat.available.push_back(flatten_available_member(std::move(member)));
  return flat;
}

} // namespace desktop
