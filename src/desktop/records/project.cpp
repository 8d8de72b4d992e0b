#include "desktop/records/project.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::Field;
using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {

constexpr std::string_view kModule = "brackenfold_desktop_lib::commands::project";

// A time stamp written as RFC 3339 UTC text with "Z"; read from the same form (any offset).
template <auto Member> Field timestamp(std::string_view key) {
  using C = typename base::codec::detail::member_traits<Member>::record;
  Field f;
  f.key = key;
  f.ops.write = [](base::codec::Sink& sink, const void* record) {
    sink.string(base::time::format_rfc3339(static_cast<const C*>(record)->*Member,
                                           base::time::UtcSuffix::Z));
  };
  f.ops.read = [](base::codec::Source& source, void* record) {
    std::string text;
    if (!base::codec::read_string(source, text))
      return false;
    auto parsed = base::time::parse_rfc3339(text);
    if (!parsed)
      return source.fail("input is not a valid RFC 3339 date-time");
    static_cast<C*>(record)->*Member = *parsed;
    return true;
  };
  return std::move(f).described_as<std::string>();
}

} // namespace

const RecordDesc& describe(Tag<Project>) {
  using P = Project;
  static const RecordDesc desc = base::codec::record<P>(
      "Project",
      {
          field<&P::id>("id"),
          field<&P::remote_id>("remoteId"),
          field<&P::name>("name"),
          field<&P::description>("description"),
          field<&P::houdini_version>("houdiniVersion"),
          field<&P::platform>("platform"),
          field<&P::houdini_path>("houdiniPath"),
          field<&P::scene_path>("scenePath"),
          field<&P::hip_path>("hipPath"),
          field<&P::env_vars>("envVars"),
          field<&P::env_var_methods>("envVarMethods").defaulted(),
          field<&P::package_ids>("packageIds"),
          field<&P::disabled_package_ids>("disabledPackageIds")
              .defaulted()
              .documented(" Packages the user switched off; they stay in packageIds"),
          field<&P::disabled_env_vars>("disabledEnvVars")
              .defaulted()
              .documented(" Names of envVars the user switched off; values are kept"),
          field<&P::banner_url>("bannerUrl"),
          field<&P::splash_url>("splashUrl"),
          field<&P::organization_slug>("organizationSlug"),
          field<&P::include_default_package>("includeDefaultPackage").defaulted(),
          field<&P::sync_status>("syncStatus"),
          field<&P::sort_order>("sortOrder")
              .defaulted()
              .documented(" Manual card order, ascending; local only"),
          timestamp<&P::last_used>("lastUsed"),
          timestamp<&P::created_at>("createdAt"),
          timestamp<&P::updated_at>("updatedAt"),
      },
      kModule);
  return desc;
}

const RecordDesc& describe(Tag<CreateProjectRequest>) {
  using R = CreateProjectRequest;
  static const RecordDesc desc =
      base::codec::record<R>("CreateProjectRequest",
                             {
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
                                 field<&R::disabled_package_ids>("disabledPackageIds"),
                                 field<&R::disabled_env_vars>("disabledEnvVars"),
                                 field<&R::banner_url>("bannerUrl"),
                                 field<&R::splash_url>("splashUrl"),
                                 field<&R::organization_slug>("organizationSlug"),
                                 field<&R::include_default_package>("includeDefaultPackage"),
                             },
                             kModule);
  return desc;
}

const RecordDesc& describe(Tag<UpdateProjectRequest>) {
  using R = UpdateProjectRequest;
  static const RecordDesc desc =
      base::codec::record<R>("UpdateProjectRequest",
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
                                 field<&R::disabled_package_ids>("disabledPackageIds"),
                                 field<&R::disabled_env_vars>("disabledEnvVars"),
                                 field<&R::banner_url>("bannerUrl"),
                                 field<&R::splash_url>("splashUrl"),
                                 field<&R::organization_slug>("organizationSlug"),
                                 field<&R::include_default_package>("includeDefaultPackage"),
                             },
                             kModule);
  return desc;
}

} // namespace desktop
