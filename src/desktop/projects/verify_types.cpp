#include "desktop/projects/verify_types.hpp"

#include "base/codec/codec.hpp"

namespace desktop::projects {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const base::codec::EnumDesc& describe(Tag<PackageIssueKind>) {
  using E = PackageIssueKind;
  static const base::codec::EnumDesc desc =
      base::codec::enumeration<E>(
          "PackageIssueKind",
          {
              {E::PackageUnavailable, "packageUnavailable",
               " The package resolves in none of the configured registries."},
              {E::VersionUnavailable, "versionUnavailable",
               " The pinned version is not in the registry's version list."},
              {E::VersionYanked, "versionYanked",
               " The pinned version is listed, but its creator yanked it."},
              {E::NoUsableVersion, "noUsableVersion",
               " Every version is yanked, so a spec without a version has nothing to install."},
          },
          "brackenfold_desktop_lib::commands::project::verify")
          .documented(" Why an entry of a package list can no longer be installed as written.");
  return desc;
}

const RecordDesc& describe(Tag<PackageIssue>) {
  using R = PackageIssue;
  static const RecordDesc desc =
      base::codec::record<R>("PackageIssue",
                             {
                                 field<&R::spec>("spec"),
                                 field<&R::slug>("slug"),
                                 field<&R::pinned_version>("pinnedVersion"),
                                 field<&R::kind>("kind"),
                                 field<&R::latest_version>("latestVersion"),
                             },
                             "brackenfold_desktop_lib::commands::project::verify")
          .documented(" One broken entry of a package list, with the newest usable version to "
                      "offer instead.");
  return desc;
}

const RecordDesc& describe(Tag<PackageVerifyReport>) {
  using R = PackageVerifyReport;
  static const RecordDesc desc =
      base::codec::record<R>("PackageVerifyReport",
                             {
                                 field<&R::issues>("issues"),
                                 field<&R::unchecked>("unchecked")
                                     .documented(" Package requests whose lookup failed for a "
                                                 "transport reason; never offered for removal"),
                             },
                             "brackenfold_desktop_lib::commands::project::verify")
          .documented(" Result of verifying a package list.");
  return desc;
}

} // namespace desktop::projects
