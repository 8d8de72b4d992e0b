#include "zel/core/registry/git_source_checks.hpp"

#include <array>

#include <fmt/format.h>

namespace zel::core {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// user@host:path, the scp-like form git reads as ssh: a user and a host without "/" or ":"
// and a path after the first ":".
bool is_scp_form(std::string_view url) {
  const auto at = url.find('@');
  const auto colon = url.find(':');
  if (at == std::string_view::npos || colon == std::string_view::npos || colon < at)
    return false;
  const std::string_view user = url.substr(0, at);
  const std::string_view host = url.substr(at + 1, colon - at - 1);
  const std::string_view path = url.substr(colon + 1);
  return !user.empty() && !host.empty() && !path.empty() &&
         user.find_first_of("/:") == std::string_view::npos &&
         host.find('/') == std::string_view::npos;
}

} // namespace

std::optional<std::string> git_registry_name_problem(std::string_view name) {
  const bool unsafe = name.empty() || name == "." || name == ".." ||
                      name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
  if (!unsafe)
    return std::nullopt;
  return fmt::format("the git registry name '{}' cannot name its cache folder: it must be one "
                     "folder name (not empty, without '/', '\\' or NUL, not '.' or '..')",
                     name);
}

std::optional<std::string> git_url_problem(std::string_view url) {
  if (url.starts_with('-'))
    return fmt::format("the git registry URL '{}' is refused: it begins with '-'", url);
  static constexpr std::array<std::string_view, 5> kSchemes = {"https", "http", "ssh", "git",
                                                               "file"};
  const auto separator = url.find("://");
  if (separator != std::string_view::npos) {
    const std::string scheme = ascii_lower(url.substr(0, separator));
    for (std::string_view allowed : kSchemes)
      if (scheme == allowed)
        return std::nullopt;
  } else if (is_scp_form(url)) {
    return std::nullopt;
  }
  return fmt::format("the git registry URL '{}' is refused: use an https, http, ssh, git or file "
                     "URL, or the form user@host:path",
                     url);
}

} // namespace zel::core
