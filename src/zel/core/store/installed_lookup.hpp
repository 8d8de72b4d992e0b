// Which versions of one package the store holds, newest first: what a caller that cannot ask a
// registry may still choose from.
#pragma once

#include "zel/core/store/storage.hpp"

#include <span>
#include <string_view>
#include <vector>

namespace zel::core {

// The installed versions of `name` (package path or slug), developer installs left out, by
// semantic-version precedence from the newest; a version text that is no semantic version
// cannot be ranked and comes after them all, in listing order.
std::vector<const InstalledPackage*>
installed_versions_of(std::span<const InstalledPackage> installed, std::string_view name);

} // namespace zel::core
