// The debug form of an optional text in log lines and messages: the value in double quotes with
// backslash escapes, or None when there is none.
#pragma once

#include <optional>
#include <string>

namespace desktop::creator {

std::string debug_optional(const std::optional<std::string>& value);

} // namespace desktop::creator
