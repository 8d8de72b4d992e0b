// Which Python a Houdini line embeds: 20.5 and later and 21 carry 3.11, 22 carries 3.13.
#pragma once

#include "zel/core/error/python_error.hpp"
#include "zel/core/python/python_version.hpp"

#include <expected>
#include <string_view>

namespace zel::core {

// The Python version (never with a patch) for a Houdini version text such as "20.5" or
// "21.0.440". Only the first two '.'-pieces count; a minor that is missing or not a number
// counts as below 5. `HoudiniVersionParse` when the major is not a number,
// `UnsupportedHoudiniVersion` for a line outside the table; both carry the whole text.
std::expected<PythonVersion, PythonError> python_version_for_houdini(std::string_view houdini);

} // namespace zel::core
