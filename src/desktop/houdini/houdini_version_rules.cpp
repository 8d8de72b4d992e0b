#include "desktop/houdini/houdini_version_rules.hpp"

#include "base/text/trim.hpp"

#include <algorithm>
#include <charconv>

namespace desktop::houdini {

std::optional<std::string> parse_version_bound(std::string_view part) {
  part = base::text::trim_whitespace(part);
  if (part.empty())
    return std::nullopt;
  std::string_view op;
  for (std::string_view candidate : {">=", "<=", "<", "=", ">"}) {
    if (part.starts_with(candidate)) {
      op = candidate;
      break;
    }
  }
  const std::string_view version = base::text::trim_whitespace(part.substr(op.size()));
  std::string bound(op);
  bound += version;
  switch (std::count(version.begin(), version.end(), '.')) {
  case 0: bound += ".0.0"; break;
  case 1: bound += ".0"; break;
  default: break;
  }
  return bound;
}

std::vector<std::string> parse_version_bounds(std::string_view list) {
  std::vector<std::string> bounds;
  while (true) {
    const auto comma = list.find(',');
    if (auto bound = parse_version_bound(list.substr(0, comma)))
      bounds.push_back(*bound);
    if (comma == std::string_view::npos)
      break;
    list.remove_prefix(comma + 1);
  }
  return bounds;
}

std::optional<std::uint64_t> houdini_version_component(std::string_view piece) {
  if (piece.starts_with('+'))
    piece.remove_prefix(1);
  if (piece.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc() || end != piece.data() + piece.size())
    return std::nullopt;
  return value;
}

std::optional<std::uint64_t> next_houdini_major(const HoudiniInstallationFacts& installation) {
  if (!installation.is_valid)
    return std::nullopt;
  return houdini_version_component(installation.version.substr(0, installation.version.find('.')));
}

std::vector<std::uint64_t> houdini_majors(std::span<const HoudiniInstallationFacts> installations) {
  std::vector<std::uint64_t> majors;
  for (const auto& installation : installations) {
    if (auto major = next_houdini_major(installation))
      majors.push_back(*major);
  }
  return majors;
}

bool is_precise_houdini_version(std::string_view version) {
  return std::count(version.begin(), version.end(), '.') >= 2;
}

void log_prefix_only_fallback(std::string_view version) {
  base::log::debug("brackenfold_desktop_lib::commands::project::prepare",
                   "Project pins prefix-only Houdini version '{}' \xE2\x80\x94 Launcher needs a "
                   "precise build; falling back to direct download",
                   version);
}

} // namespace desktop::houdini
