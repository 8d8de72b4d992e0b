// Whether a Houdini version suits a package's Houdini requirement, read the way the package
// commands read both: the version's first three numbers, the requirement's bounds filled up to
// three parts and checked as one semantic-versioning requirement.
#pragma once

#include <string_view>

namespace desktop::packages {

// False when the version holds no number or the requirement does not parse; true when the
// requirement holds no bound at all.
bool houdini_version_satisfies(std::string_view houdini_version, std::string_view requirement);

} // namespace desktop::packages
