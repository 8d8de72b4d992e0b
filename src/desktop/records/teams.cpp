#include "desktop/records/teams.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<SampleMember>) {
  using R = SampleMember;
  static const RecordDesc desc =
      base::codec::record<R>("SampleMember",
                             {
                                 field<&R::user_id>("userId"),
                                 field<&R::name>("name"),
                                 field<&R::avatar_url>("avatarUrl"),
                             },
                             "brackenfold_desktop_lib::api::types::teams")
          .documented(" A light member record inside a listed team, for avatar stacks.");
  return desc;
}

const RecordDesc& describe(Tag<Team>) {
  using R = Team;
  static const RecordDesc desc =
      base::codec::record<R>("Team",
                             {
                                 field<&R::id>("id"),
                                 field<&R::name>("name"),
                                 field<&R::slug>("slug"),
                                 field<&R::description>("description"),
                                 field<&R::is_private>("isPrivate"),
                                 field<&R::member_count>("memberCount"),
                                 field<&R::role>("role"),
                                 field<&R::sample_members>("sampleMembers"),
                                 field<&R::created_at>("createdAt"),
                                 field<&R::updated_at>("updatedAt"),
                             },
                             "brackenfold_desktop_lib::api::types::teams");
  return desc;
}

const RecordDesc& describe(Tag<TeamsResponse>) {
  static const RecordDesc desc =
      base::codec::record<TeamsResponse>("TeamsResponse", {field<&TeamsResponse::teams>("teams")},
                                         "brackenfold_desktop_lib::api::types::teams");
  return desc;
}

const RecordDesc& describe(Tag<TeamMember>) {
  using R = TeamMember;
  static const RecordDesc desc =
      base::codec::record<R>("TeamMember",
                             {
                                 field<&R::user_id>("userId"),
                                 field<&R::email>("email"),
                                 field<&R::name>("name"),
                                 field<&R::avatar_url>("avatarUrl"),
                                 field<&R::role>("role"),
                                 field<&R::joined_at>("joinedAt"),
                             },
                             "brackenfold_desktop_lib::api::types::teams")
          .documented(" Flat shape sent to the frontend");
  return desc;
}

const RecordDesc& describe(Tag<AvailableTeamMember>) {
  using R = AvailableTeamMember;
  static const RecordDesc desc =
      base::codec::record<R>("AvailableTeamMember",
                             {
                                 field<&R::user_id>("userId"),
                                 field<&R::email>("email"),
                                 field<&R::name>("name"),
                                 field<&R::avatar_url>("avatarUrl"),
                                 field<&R::organization_role>("organizationRole"),
                                 field<&R::joined_at>("joinedAt"),
                             },
                             "brackenfold_desktop_lib::api::types::teams");
  return desc;
}

const RecordDesc& describe(Tag<TeamMembersWithAvailable>) {
  using R = TeamMembersWithAvailable;
  static const RecordDesc desc =
      base::codec::record<R>("TeamMembersWithAvailable",
                             {
                                 field<&R::members>("members"),
                                 field<&R::available>("available"),
                             },
                             "brackenfold_desktop_lib::api::types::teams")
          .documented(" A team's members and every other organization member who could be added.");
  return desc;
}

const RecordDesc& describe(Tag<AddTeamMemberRequest>) {
  using R = AddTeamMemberRequest;
  static const RecordDesc desc =
      base::codec::record<R>("AddTeamMemberRequest",
                             {
                                 field<&R::user_id>("userId"),
                                 field<&R::role>("role"),
                             },
                             "brackenfold_desktop_lib::api::types::teams");
  return desc;
}

const RecordDesc& describe(Tag<UpdateTeamMemberRequest>) {
  using R = UpdateTeamMemberRequest;
  static const RecordDesc desc =
      base::codec::record<R>("UpdateTeamMemberRequest",
                             {
                                 field<&R::role>("role"),
                             },
                             "brackenfold_desktop_lib::api::types::teams");
  return desc;
}

const RecordDesc& describe(Tag<CreateTeamRequest>) {
  using R = CreateTeamRequest;
  static const RecordDesc desc =
      base::codec::record<R>("CreateTeamRequest",
                             {
                                 field<&R::name>("name"),
                                 field<&R::description>("description").omit_when_none(),
                                 field<&R::is_private>("isPrivate").omit_when_none(),
                             },
                             "brackenfold_desktop_lib::api::types::teams");
  return desc;
}

const RecordDesc& describe(Tag<UpdateTeamRequest>) {
  using R = UpdateTeamRequest;
  static const RecordDesc desc =
      base::codec::record<R>("UpdateTeamRequest",
                             {
                                 field<&R::name>("name").omit_when_none(),
                                 field<&R::description>("description").omit_when_none(),
                                 field<&R::is_private>("isPrivate").omit_when_none(),
                             },
                             "brackenfold_desktop_lib::api::types::teams");
  return desc;
}

const RecordDesc& describe(Tag<CreateTeamProjectRequest>) {
  using R = CreateTeamProjectRequest;
  static const RecordDesc desc = base::codec::record<R>(
      "CreateTeamProjectRequest",
      {
          field<&R::name>("name"),
          field<&R::description>("description").omit_when_none(),
          field<&R::houdini_version>("houdiniVersion").omit_when_none(),
          field<&R::platform>("platform").omit_when_none(),
          field<&R::houdini_path>("houdiniPath").omit_when_none(),
          field<&R::scene_path>("scenePath").omit_when_none(),
          field<&R::hip_path>("hipPath").omit_when_none(),
          field<&R::env_vars>("envVars").omit_when_none(),
          field<&R::env_var_methods>("envVarMethods").omit_when_none(),
          field<&R::package_ids>("packageIds").omit_when_none(),
          field<&R::disabled_package_ids>("disabledPackageIds").omit_when_none(),
          field<&R::disabled_env_vars>("disabledEnvVars").omit_when_none(),
          field<&R::banner_url>("bannerUrl").omit_when_none(),
          field<&R::splash_url>("splashUrl").omit_when_none(),
          field<&R::include_default_package>("includeDefaultPackage").omit_when_none(),
      },
      "brackenfold_desktop_lib::api::types::teams");
  return desc;
}

} // namespace desktop
