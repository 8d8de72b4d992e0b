#include "desktop/houdini/install_version.hpp"

#include "base/fs/read_text_file.hpp"
#include "base/text/trim.hpp"
#include "desktop/houdini/houdini_version_rules.hpp"

namespace desktop::houdini {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    parts.push_back(text.substr(start, dot - start));
    if (dot == std::string_view::npos)
      return parts;
    start = dot + 1;
  }
}

} // namespace

std::optional<VersionAndBuild> parse_version_and_build(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && !is_digit(text[start]) && text[start] != '.')
    ++start;
  std::size_t end = start;
  while (end < text.size() && (is_digit(text[end]) || text[end] == '.'))
    ++end;
  std::string_view run = text.substr(start, end - start);
  while (!run.empty() && run.front() == '.')
    run.remove_prefix(1);
  while (!run.empty() && run.back() == '.')
    run.remove_suffix(1);
  // A run of dots alone names no version at all.
  if (run.empty())
    return std::nullopt;
  const auto parts = split_dots(run);
  std::string build;
  if (parts.size() >= 3) {
    const auto after_second = run.find('.', run.find('.') + 1) + 1;
    build = std::string(run.substr(after_second));
  } else {
    build = std::string(parts.back());
  }
  return VersionAndBuild{std::string(run), std::move(build)};
}

std::optional<std::string> header_version_from_text(std::string_view text) {
  constexpr std::string_view kMarker = "#define SYS_VERSION_FULL \"";
  const auto marker = text.find(kMarker);
  if (marker == std::string_view::npos)
    return std::nullopt;
  const auto start = marker + kMarker.size();
  const auto close = text.find('"', start);
  if (close == std::string_view::npos)
    return std::nullopt;
  const auto version = base::text::trim_whitespace(text.substr(start, close - start));
  if (version.empty())
    return std::nullopt;
  return std::string(version);
}

std::optional<std::string> read_header_version(const std::filesystem::path& install) {
  auto text = base::fs::read_text_file(install / kVersionHeader);
  if (!text)
    return std::nullopt;
  return header_version_from_text(*text);
}

std::optional<std::string> choose_version(std::optional<std::string> folder,
                                          std::optional<std::string> header) {
  if (folder && header) {
    if (folder->size() > header->size() && folder->starts_with(*header) &&
        (*folder)[header->size()] == '.')
      return folder;
    return header;
  }
  return folder ? folder : header;
}

std::vector<std::uint64_t> version_components(std::string_view version) {
  std::vector<std::uint64_t> out;
  for (const auto piece : split_dots(version))
    if (const auto value = houdini_version_component(piece))
      out.push_back(*value);
  return out;
}

const HoudiniInstallation* find_installation_for_version(std::span<const HoudiniInstallation> list,
                                                         std::string_view requested) {
  for (const auto& install : list)
    if (install.is_valid && install.version == requested)
      return &install;
  const std::string prefix = std::string(requested) + ".";
  const HoudiniInstallation* best = nullptr;
  std::vector<std::uint64_t> best_components;
  for (const auto& install : list) {
    if (!install.is_valid || !install.version.starts_with(prefix))
      continue;
    auto components = version_components(install.version);
    if (best == nullptr || components >= best_components) {
      best = &install;
      best_components = std::move(components);
    }
  }
  return best;
}

} // namespace desktop::houdini
