#include "desktop/records/team_draft.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {
constexpr std::string_view kModule = "brackenfold_desktop_lib::api::types::teams";
}

const RecordDesc& describe(Tag<TeamProjectDraft>) {
  using D = TeamProjectDraft;
  static const RecordDesc desc =
      base::codec::record<D>(
          "TeamProjectDraft",
          {
              field<&D::project_id>("projectId"),
              field<&D::org_slug>("orgSlug"),
              field<&D::team_slug>("teamSlug"),
              field<&D::data>("data").documented(" The saved edit payload, as a JSON value"),
              field<&D::updated_at>("updatedAt"),
          },
          "brackenfold_desktop_lib::db::team_drafts")
          .documented(" A pending local edit of a team project, not yet published");
  return desc;
}

const RecordDesc& describe(Tag<UpdateTeamProjectRequest>) {
  using R = UpdateTeamProjectRequest;
  static const RecordDesc desc = base::codec::record<R>(
      "UpdateTeamProjectRequest",
      {
          field<&R::name>("name").omit_when_none(),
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
      kModule);
  return desc;
}

const RecordDesc& describe(Tag<TeamProjectDraftOverlay>) {
  using O = TeamProjectDraftOverlay;
  static const RecordDesc desc =
      base::codec::record<O>("TeamProjectDraftOverlay",
                             {
                                 field<&O::name>("name"),
                                 field<&O::description>("description"),
                                 field<&O::houdini_version>("houdiniVersion"),
                                 field<&O::package_ids>("packageIds"),
                                 field<&O::disabled_package_ids>("disabledPackageIds"),
                                 field<&O::disabled_env_vars>("disabledEnvVars"),
                                 field<&O::banner_url>("bannerUrl"),
                                 field<&O::splash_url>("splashUrl"),
                                 field<&O::env_vars>("envVars"),
                                 field<&O::env_var_methods>("envVarMethods"),
                                 field<&O::include_default_package>("includeDefaultPackage"),
                             },
                             kModule);
  return desc;
}

} // namespace desktop
