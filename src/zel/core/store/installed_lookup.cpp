#include "zel/core/store/installed_lookup.hpp"

#include "base/semver/version.hpp"

#include <algorithm>
#include <optional>

namespace zel::core {

std::vector<const InstalledPackage*>
installed_versions_of(std::span<const InstalledPackage> installed, std::string_view name) {
  struct Ranked {
    const InstalledPackage* package;
    std::optional<base::semver::Version> version;
  };
  std::vector<Ranked> ranked;
  for (const InstalledPackage& package : installed)
    if (!package.is_dev && package_name_matches(package, name))
      ranked.push_back({&package, base::semver::Version::parse(package.version)});
  std::ranges::stable_sort(ranked, [](const Ranked& a, const Ranked& b) {
    if (!a.version || !b.version)
      return a.version.has_value() && !b.version.has_value();
    return *a.version > *b.version;
  });
  std::vector<const InstalledPackage*> out;
  out.reserve(ranked.size());
  for (const Ranked& entry : ranked)
    out.push_back(entry.package);
  return out;
}

} // namespace zel::core
