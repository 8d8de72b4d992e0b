#include "desktop/packages/package_types.hpp"

#include "base/codec/codec.hpp"

namespace desktop::packages {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<ZelPackage>) {
  using R = ZelPackage;
  static const RecordDesc desc = base::codec::record<R>(
      "ZelPackage",
      {
          field<&R::name>("name"),
          field<&R::version>("version"),
          field<&R::description>("description"),
          field<&R::author>("author"),
          field<&R::source>("source").documented(" \"registry\" or \"local\""),
          field<&R::compatible>("compatible").documented(" False for a yanked registry version"),
          field<&R::houdini_compat>("houdiniCompat"),
          field<&R::platform>("platform").documented(" Null for a universal archive"),
          field<&R::created_at>("createdAt"),
      },
      "brackenfold_desktop_lib::commands::zel");
  return desc;
}

const RecordDesc& describe(Tag<CompatibilityResult>) {
  using R = CompatibilityResult;
  static const RecordDesc desc =
      base::codec::record<R>("CompatibilityResult",
                             {
                                 field<&R::compatible>("compatible"),
                                 field<&R::reason>("reason"),
                                 field<&R::required_houdini_version>("requiredHoudiniVersion"),
                             },
                             "brackenfold_desktop_lib::commands::zel");
  return desc;
}

const RecordDesc& describe(Tag<PackageEnvVar>) {
  using R = PackageEnvVar;
  static const RecordDesc desc = base::codec::record<R>(
      "PackageEnvVar",
      {
          field<&R::key>("key"),
          field<&R::method>("method").documented(" \"set\", \"prepend\" or \"append\""),
          field<&R::value>("value").documented(
              " As written in the manifest, placeholders unexpanded"),
          field<&R::package_name>("packageName").documented(" Scoped package path (creator/slug)"),
          field<&R::required>("required"),
      },
      "brackenfold_desktop_lib::commands::zel");
  return desc;
}

const RecordDesc& describe(Tag<PackageDiscovery>) {
  using R = PackageDiscovery;
  static const RecordDesc desc =
      base::codec::record<R>(
          "PackageDiscovery",
          {
              field<&R::env_vars>("envVars"),
              field<&R::hooks>("hooks").documented(
                  " Hook names by scoped package path; packages without hooks are left out"),
          },
          "brackenfold_desktop_lib::commands::zel")
          .documented(
              " Everything the project edit form needs to know about a project's packages, from "
              "one\n resolution pass: their environment variables and their `bf_` hooks.");
  return desc;
}

} // namespace desktop::packages
