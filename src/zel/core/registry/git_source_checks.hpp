// What a git registry source must be before its name becomes a folder and its URL reaches
// `git clone` as an argument.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel::core {

// Why a registry's name cannot name its cache folder: it must be one path segment (not empty,
// no "/", "\" or NUL, not "." or ".."). None when it can.
std::optional<std::string> git_registry_name_problem(std::string_view name);

// Why a URL is not given to `git clone`: it must not begin with "-", and must be an https,
// http, ssh, git or file URL, or of the form user@host:path. None when it is.
std::optional<std::string> git_url_problem(std::string_view url);

} // namespace zel::core
