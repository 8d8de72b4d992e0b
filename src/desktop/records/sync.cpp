#include "desktop/records/sync.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<SharedProjectCache>) {
  using C = SharedProjectCache;
  static const RecordDesc desc =
      base::codec::record<C>("SharedProjectCache",
                             {
                                 field<&C::id>("id"),
                                 field<&C::organization_slug>("organizationSlug"),
                                 field<&C::team_name>("teamName"),
                                 field<&C::team_slug>("teamSlug"),
                                 field<&C::name>("name"),
                                 field<&C::description>("description"),
                                 field<&C::houdini_version>("houdiniVersion"),
                                 field<&C::platform>("platform"),
                                 field<&C::houdini_path>("houdiniPath"),
                                 field<&C::scene_path>("scenePath"),
                                 field<&C::hip_path>("hipPath"),
                                 field<&C::env_vars>("envVars"),
                                 field<&C::env_var_methods>("envVarMethods"),
                                 field<&C::package_ids>("packageIds"),
                                 field<&C::disabled_package_ids>("disabledPackageIds").defaulted(),
                                 field<&C::disabled_env_vars>("disabledEnvVars").defaulted(),
                                 field<&C::banner_url>("bannerUrl"),
                                 field<&C::splash_url>("splashUrl"),
                                 field<&C::version>("version"),
                                 field<&C::packages_synced>("packagesSynced"),
                                 field<&C::packages_sync_error>("packagesSyncError"),
                                 field<&C::updated_at>("updatedAt"),
                                 field<&C::cached_at>("cachedAt"),
                                 field<&C::include_default_package>("includeDefaultPackage"),
                                 field<&C::sort_order>("sortOrder").defaulted(),
                             },
                             "brackenfold_desktop_lib::api::types::sync")
          .documented(
              " Cached shared project stored in the local database.\n\n `organization_slug` "
              "mirrors which organization's `/teams/my-projects` list produced\n this row - the "
              "cloud service addresses organizations by slug only.");
  return desc;
}

} // namespace desktop
