#include "desktop/api/shared_rules.hpp"

namespace desktop::api {

bool is_hook_script_name(std::string_view name) {
  return name.starts_with("bf_");
}

std::optional<std::string> non_personal_org(std::optional<std::string> slug) {
  if (!slug || slug->empty() || *slug == "personal")
    return std::nullopt;
  return slug;
}

std::expected<zel::package::PackagePath, zel::package::PackagePathError>
parse_package_path_owned(std::string text) {
  return zel::package::parse_package_path(std::move(text));
}

std::optional<std::string> detail_suffix(const std::optional<std::string>& detail) {
  if (!detail)
    return std::nullopt;
  return ": " + *detail;
}

std::optional<std::string> image_extension_from_url(std::string_view url) {
  const std::string_view path = url.substr(0, url.find('?'));
  const auto dot = path.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
  if (ext.empty())
    return std::nullopt;
  std::string lower(ext);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "jpg" || lower == "jpeg")
    return "jpg";
  if (lower == "png" || lower == "webp")
    return lower;
  return std::nullopt;
}

} // namespace desktop::api
