#include "desktop/utils/package_spec.hpp"

#include <algorithm>

namespace desktop::utils {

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
  if (!listed)
    ids.insert(ids.begin(), std::string(kDefaultProjectPackageSlug));
  return ids;
}

} // namespace desktop::utils
