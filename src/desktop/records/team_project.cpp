#include "desktop/records/team_project.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {
constexpr std::string_view kModule = "brackenfold_desktop_lib::api::types::teams";
}

const RecordDesc& describe(Tag<TeamProject>) {
  using P = TeamProject;
  static const RecordDesc desc = base::codec::record<P>(
      "TeamProject",
      {
          field<&P::id>("id"),
          field<&P::name>("name"),
          field<&P::description>("description"),
          field<&P::team_name>("teamName"),
          field<&P::team_slug>("teamSlug"),
          field<&P::organization_slug>("organizationSlug"),
          field<&P::organization_name>("organizationName"),
          field<&P::houdini_version>("houdiniVersion"),
          field<&P::platform>("platform"),
          field<&P::houdini_path>("houdiniPath"),
          field<&P::scene_path>("scenePath"),
          field<&P::hip_path>("hipPath"),
          field<&P::env_vars>("envVars"),
          field<&P::env_var_methods>("envVarMethods"),
          field<&P::package_ids>("packageIds"),
          field<&P::disabled_package_ids>("disabledPackageIds")
              .defaulted()
              .documented(" Packages a team administrator switched off for all members"),
          field<&P::disabled_env_vars>("disabledEnvVars").defaulted(),
          field<&P::banner_url>("bannerUrl"),
          field<&P::splash_url>("splashUrl"),
          field<&P::include_default_package>("includeDefaultPackage"),
          field<&P::version>("version").defaulted(),
          field<&P::sort_order>("sortOrder").defaulted(),
          field<&P::created_at>("createdAt"),
          field<&P::updated_at>("updatedAt"),
      },
      kModule);
  return desc;
}

const RecordDesc& describe(Tag<TeamProjectsResponse>) {
  static const RecordDesc desc = base::codec::record<TeamProjectsResponse>(
      "TeamProjectsResponse", {field<&TeamProjectsResponse::projects>("projects")}, kModule);
  return desc;
}

const RecordDesc& describe(Tag<ProjectVersionInfo>) {
  using V = ProjectVersionInfo;
  static const RecordDesc desc = base::codec::record<V>("ProjectVersionInfo",
                                                        {
                                                            field<&V::id>("id"),
                                                            field<&V::version>("version"),
                                                            field<&V::updated_at>("updatedAt"),
                                                        },
                                                        kModule);
  return desc;
}

const RecordDesc& describe(Tag<ProjectVersionsResponse>) {
  static const RecordDesc desc = base::codec::record<ProjectVersionsResponse>(
      "ProjectVersionsResponse", {field<&ProjectVersionsResponse::versions>("versions")}, kModule);
  return desc;
}

} // namespace desktop
