#include "desktop/packages/package_spec.hpp"

#include <algorithm>
#include <iterator>

namespace desktop::packages {

PackageSpecParts split_package_spec(std::string_view spec) {
  const auto at = spec.rfind('@');
  if (at == std::string_view::npos || at == 0)
    return {spec, std::nullopt};
  if (at + 1 == spec.size())
    return {spec.substr(0, at), std::nullopt};
  return {spec.substr(0, at), spec.substr(at + 1)};
}

std::string_view package_spec_name(std::string_view spec) {
  const auto at = spec.rfind('@');
  return at == std::string_view::npos ? spec : spec.substr(0, at);
}

std::string_view package_filter_name(std::string_view spec) {
  const auto at = spec.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == spec.size())
    return spec;
  return spec.substr(0, at);
}

PackageIdParts split_package_id(std::string_view id) {
  const auto at = id.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == id.size())
    return {id, std::nullopt};
  return {id.substr(0, at), id.substr(at + 1)};
}

std::vector<std::string> with_default_package(std::vector<std::string> ids, bool include) {
  if (!include)
    return ids;
  const bool listed = std::any_of(ids.begin(), ids.end(), [](const std::string& id) {
    return split_package_id(id).name == kDefaultProjectPackageSlug;
  });
  if (listed)
    return ids;
  // Built afresh rather than inserted at the front: GCC 12 misreads the insert's moves.
  std::vector<std::string> with_default;
  with_default.reserve(ids.size() + 1);
  with_default.emplace_back(kDefaultProjectPackageSlug);
  std::move(ids.begin(), ids.end(), std::back_inserter(with_default));
  return with_default;
}

} // namespace desktop::packages
