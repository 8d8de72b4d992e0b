#include "zel/package/package_path.hpp"

#include <fmt/core.h>

namespace zel::package {

std::string PackagePathError::message() const {
  switch (kind) {
  case Kind::Empty: return "package path cannot be empty";
  case Kind::BadForm:
    return fmt::format("package path '{}' must be in 'creator/slug' form (one '/' separator)",
                       path);
  case Kind::BadSegment:
    return fmt::format(
        "'{}' in package path '{}' must be lowercase ASCII alphanumeric or hyphens, with no "
        "leading or trailing hyphen",
        segment, path);
  }
  return {};
}

bool is_valid_path_segment(std::string_view segment) {
  if (segment.empty() || segment.front() == '-' || segment.back() == '-')
    return false;
  for (char c : segment) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok)
      return false;
  }
  return true;
}

std::expected<PackagePath, PackagePathError> parse_package_path(std::string text) {
  using Kind = PackagePathError::Kind;
  if (text.empty())
    return std::unexpected(PackagePathError{Kind::Empty, {}, {}});
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos) {
    return std::unexpected(PackagePathError{Kind::BadForm, std::move(text), {}});
  }
  const std::string_view view(text);
  for (std::string_view segment : {view.substr(0, slash), view.substr(slash + 1)}) {
    if (!is_valid_path_segment(segment)) {
      std::string copy(segment);
      return std::unexpected(PackagePathError{Kind::BadSegment, std::move(text), std::move(copy)});
    }
  }
  return PackagePath(std::move(text), slash);
}

std::string_view package_path_creator(const PackagePath& path) {
  return path.creator();
}

std::string_view package_path_slug(const PackagePath& path) {
  return path.slug();
}

std::string package_path_dotted(const PackagePath& path) {
  std::string dotted(path.creator());
  dotted += '.';
  dotted += path.slug();
  return dotted;
}

std::optional<PackagePath> package_path_from_dotted(std::string_view dotted) {
  const std::size_t dot = dotted.find('.');
  if (dot == std::string_view::npos)
    return std::nullopt;
  std::string text(dotted.substr(0, dot));
  text += '/';
  text += dotted.substr(dot + 1);
  auto parsed = parse_package_path(std::move(text));
  if (!parsed)
    return std::nullopt;
  return *std::move(parsed);
}

} // namespace zel::package
