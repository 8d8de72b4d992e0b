#include "desktop/houdini/registry_roots.hpp"

#include "base/text/trim.hpp"
#include "platform/desktop/uninstall_entries.hpp"

namespace desktop::houdini {
namespace {

bool equals_ascii_icase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

std::string_view trim_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == '"')
    text.remove_suffix(1);
  return text;
}

// An icon value ends with ",<index>" when it names one icon of a file with several.
std::string_view cut_icon_index(std::string_view text) {
  const auto comma = text.rfind(',');
  if (comma == std::string_view::npos)
    return text;
  const auto index = base::text::trim_whitespace(text.substr(comma + 1));
  if (index.empty())
    return text;
  for (const char c : index)
    if (!(c >= '0' && c <= '9') && c != '-')
      return text;
  return text.substr(0, comma);
}

} // namespace

std::optional<std::string> install_root_from_uninstall_entry(std::string_view display_name,
                                                             std::string_view display_icon) {
  constexpr std::string_view kPrefix = "Houdini ";
  if (display_name.size() <= 8 || !display_name.starts_with(kPrefix) ||
      !(display_name[kPrefix.size()] >= '0' && display_name[kPrefix.size()] <= '9'))
    return std::nullopt;
  std::string_view icon = cut_icon_index(base::text::trim_whitespace(display_icon));
  icon = base::text::trim_whitespace(trim_quotes(base::text::trim_whitespace(icon)));
  while (!icon.empty() && icon.back() == '\\')
    icon.remove_suffix(1);
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto slash = icon.find('\\', start);
    parts.push_back(icon.substr(start, slash - start));
    if (slash == std::string_view::npos)
      break;
    start = slash + 1;
  }
  if (parts.size() < 3 || !equals_ascii_icase(parts.back(), "houdini.exe") ||
      !equals_ascii_icase(parts[parts.size() - 2], "bin"))
    return std::nullopt;
  std::string folder;
  for (std::size_t i = 0; i + 2 < parts.size(); ++i) {
    if (i > 0)
      folder += '\\';
    folder += parts[i];
  }
  return folder;
}

std::vector<std::filesystem::path> registry_install_roots() {
  std::vector<std::filesystem::path> roots;
  for (const auto& entry : platform::desktop::uninstall_entries())
    if (auto root = install_root_from_uninstall_entry(entry.display_name, entry.display_icon))
      roots.emplace_back(*root);
  return roots;
}

} // namespace desktop::houdini
