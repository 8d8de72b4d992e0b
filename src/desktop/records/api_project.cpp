#include "desktop/records/api_project.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {
constexpr std::string_view kModule = "brackenfold_desktop_lib::api::types::sync";
}

const RecordDesc& describe(Tag<ApiProject>) {
  using R = ApiProject;
  static const RecordDesc desc =
      base::codec::record<R>("ApiProject",
                             {
                                 field<&R::id>("id"),
                                 field<&R::name>("name"),
                                 field<&R::description>("description"),
                                 field<&R::houdini_version>("houdiniVersion"),
                                 field<&R::platform>("platform"),
                                 field<&R::houdini_path>("houdiniPath"),
                                 field<&R::scene_path>("scenePath"),
                                 field<&R::hip_path>("hipPath"),
                                 field<&R::env_vars>("envVars"),
                                 field<&R::env_var_methods>("envVarMethods"),
                                 field<&R::package_ids>("packageIds"),
                                 field<&R::banner_url>("bannerUrl"),
                                 field<&R::splash_url>("splashUrl"),
                                 field<&R::include_default_package>("includeDefaultPackage"),
                                 field<&R::user_id>("userId"),
                                 field<&R::created_at>("createdAt"),
                                 field<&R::updated_at>("updatedAt"),
                             },
                             kModule);
  return desc;
}

const RecordDesc& describe(Tag<ApiProjectListResponse>) {
  using R = ApiProjectListResponse;
  static const RecordDesc desc = base::codec::record<R>("ApiProjectListResponse",
                                                        {
                                                            field<&R::projects>("projects"),
                                                            field<&R::total>("total"),
                                                            field<&R::page>("page"),
                                                            field<&R::limit>("limit"),
                                                            field<&R::total_pages>("totalPages"),
                                                        },
                                                        kModule);
  return desc;
}

const RecordDesc& describe(Tag<ApiProjectSyncItem>) {
  using R = ApiProjectSyncItem;
  static const RecordDesc desc = base::codec::record<R>(
      "ApiProjectSyncItem",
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
          field<&R::banner_url>("bannerUrl").omit_when_none(),
          field<&R::splash_url>("splashUrl").omit_when_none(),
          field<&R::include_default_package>("includeDefaultPackage").omit_when_none(),
      },
      kModule);
  return desc;
}

const RecordDesc& describe(Tag<ApiProjectSyncRequest>) {
  using R = ApiProjectSyncRequest;
  static const RecordDesc desc = base::codec::record<R>("ApiProjectSyncRequest",
                                                        {
                                                            field<&R::projects>("projects"),
                                                            field<&R::replace_all>("replaceAll"),
                                                        },
                                                        kModule);
  return desc;
}

const RecordDesc& describe(Tag<ApiProjectSyncResponse>) {
  using R = ApiProjectSyncResponse;
  static const RecordDesc desc = base::codec::record<R>("ApiProjectSyncResponse",
                                                        {
                                                            field<&R::projects>("projects"),
                                                            field<&R::count>("count"),
                                                        },
                                                        kModule);
  return desc;
}

} // namespace desktop
