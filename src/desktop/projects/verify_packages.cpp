#include "desktop/projects/verify_packages.hpp"

#include <set>

#include "base/log/log.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/local_packages.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/packages/package_config.hpp"
#include "zel/core/registry/registry_set.hpp"

namespace desktop::projects {
namespace {

constexpr std::string_view kVerifyTarget = "brackenfold_desktop_lib::commands::project::verify";

// The packages the project takes from a developer's or a local folder: no registry decides
// whether those can be installed.
std::set<std::string> linked_package_names(const std::optional<std::string>& target_id) {
  std::set<std::string> names;
  if (!target_id)
    return names;
  auto db = db::open_db();
  if (!db)
    return names;
  if (auto dev = db::query_dev_packages_for_target(*db, *target_id))
    for (const auto& link : *dev)
      names.insert(link.name);
  if (auto local = db::query_local_packages_for_target(*db, *target_id))
    for (const auto& link : *local)
      names.insert(link.name);
  return names;
}

} // namespace

PackageIssue new_package_issue(std::string_view spec, std::string_view slug,
                               std::optional<std::string_view> pinned, PackageIssueKind kind,
                               std::optional<std::string> latest) {
  return PackageIssue{std::string(spec), std::string(slug),
                      pinned ? std::optional<std::string>(std::string(*pinned)) : std::nullopt,
                      kind, std::move(latest)};
}

SpecParts cut_package_spec(std::string_view spec) {
  const auto at = spec.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == spec.size())
    return {spec, std::nullopt};
  return {spec.substr(0, at), spec.substr(at + 1)};
}

std::optional<PackageIssue> build_package_issues(std::string_view spec,
                                                 std::span<const ListedVersion> versions) {
  const auto [slug, pinned] = cut_package_spec(spec);
  std::optional<std::string> latest;
  for (const auto& listed : versions) {
    if (!listed.yanked) {
      latest = listed.version;
      break;
    }
  }
  if (!pinned) {
    if (latest)
      return std::nullopt;
    return new_package_issue(spec, slug, std::nullopt, PackageIssueKind::NoUsableVersion,
                             std::nullopt);
  }
  bool listed_at_all = false;
  for (const auto& listed : versions) {
    if (listed.version != *pinned)
      continue;
    if (!listed.yanked)
      return std::nullopt;
    listed_at_all = true;
  }
  return new_package_issue(spec, slug, pinned,
                           listed_at_all ? PackageIssueKind::VersionYanked
                                         : PackageIssueKind::VersionUnavailable,
                           std::move(latest));
}

std::string_view package_issue_kind_log_name(PackageIssueKind kind) {
  switch (kind) {
  case PackageIssueKind::PackageUnavailable: return "PackageUnavailable";
  case PackageIssueKind::VersionUnavailable: return "VersionUnavailable";
  case PackageIssueKind::VersionYanked: return "VersionYanked";
  case PackageIssueKind::NoUsableVersion: return "NoUsableVersion";
  }
  return "PackageUnavailable";
}

std::expected<PackageVerifyReport, AppError>
verify_package_specs(const std::vector<std::string>& package_specs,
                     const std::optional<std::string>& target_id) {
  PackageVerifyReport report;
  if (package_specs.empty())
    return report;
  const auto linked = linked_package_names(target_id);
  auto set = packages::open_registry_set();
  if (!set)
    return std::unexpected(AppError{ErrorCode::InternalError, set.error().message()});
  for (const auto& spec : package_specs) {
    const auto parts = cut_package_spec(spec);
    if (linked.contains(std::string(parts.slug)))
      continue;
    auto entries = ::zel::core::registry_set_get_versions(*set, parts.slug);
    if (!entries) {
      if (entries.error().is<::zel::core::RegistryError::PackageNotFound>()) {
        report.issues.push_back(new_package_issue(
            spec, parts.slug, parts.pinned, PackageIssueKind::PackageUnavailable, std::nullopt));
      } else {
        base::log::warn(kVerifyTarget, "Could not verify package '{}': {}", spec,
                        entries.error().message());
        report.unchecked.push_back(spec);
      }
      continue;
    }
    std::vector<ListedVersion> versions;
    for (const auto& entry : *entries)
      versions.push_back({entry.vers, entry.yanked});
    if (auto issue = build_package_issues(spec, versions))
      report.issues.push_back(std::move(*issue));
  }
  base::log::info(kVerifyTarget, "Verified {} package spec(s): {} issue(s), {} unchecked",
                  package_specs.size(), report.issues.size(), report.unchecked.size());
  for (const auto& issue : report.issues)
    base::log::warn(kVerifyTarget, "Package '{}' verified as {} (asked every configured registry)",
                    issue.spec, package_issue_kind_log_name(issue.kind));
  return report;
}

} // namespace desktop::projects
