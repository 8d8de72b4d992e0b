#include "zel/core/fetch/archive_root.hpp"

#include "base/text/utf8.hpp"

namespace zel::core {
namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

bool is_drive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

// Length of a leading prefix: "C:", or two separators followed by up to two parts
// ("\\server\share", "\\?\C:", "\\.\device").
std::size_t prefix_length(std::string_view path) {
  if (is_drive(path))
    return 2;
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    std::size_t i = 2;
    for (int part = 0; part < 2; ++part) {
      while (i < path.size() && !is_separator(path[i]))
        ++i;
      if (part == 0 && i < path.size())
        ++i;
    }
    return i;
  }
  return 0;
}

} // namespace

std::vector<PathComponent> path_components(std::string_view path) {
  std::vector<PathComponent> out;
  out.reserve(8);
  std::size_t i = prefix_length(path);
  if (i > 0)
    out.push_back({PathComponent::Kind::Prefix, path.substr(0, i), i});
  if (i < path.size() && is_separator(path[i])) {
    out.push_back({PathComponent::Kind::Root, path.substr(i, 1), i + 1});
    ++i;
  } else if (i > 2 && out.front().text.size() > 2) {
    // A network prefix always implies its root.
    out.push_back({PathComponent::Kind::Root, std::string_view("\\"), i});
  }
  bool first = true;
  while (i < path.size()) {
    while (i < path.size() && is_separator(path[i]))
      ++i;
    std::size_t start = i;
    while (i < path.size() && !is_separator(path[i]))
      ++i;
    if (start == i)
      break;
    std::string_view part = path.substr(start, i - start);
    if (part == ".") {
      // Only a leading "." of a relative path is kept, as the current folder.
      if (first && out.empty())
        out.push_back({PathComponent::Kind::CurDir, part, i});
    } else if (part == "..") {
      out.push_back({PathComponent::Kind::ParentDir, part, i});
    } else {
      out.push_back({PathComponent::Kind::Normal, part, i});
    }
    first = false;
  }
  return out;
}

ArchiveRoot detect_archive_root(const std::vector<std::string>& names) {
  // Package layout: exactly one top-level "<stem>.json" and everything else under "<stem>/".
  std::optional<std::string_view> json;
  bool layout = true;
  for (const std::string& name : names) {
    if (name.find('/') != std::string::npos)
      continue;
    if (name.size() >= 5 && name.ends_with(".json") && !json) {
      json = name;
      continue;
    }
    layout = false;
    break;
  }
  if (layout && json) {
    std::string stem(json->substr(0, json->size() - 5));
    std::string folder = stem + "/";
    std::string json_name = stem + ".json";
    bool all = true;
    for (const std::string& name : names)
      if (name != json_name && !name.starts_with(folder)) {
        all = false;
        break;
      }
    if (all)
      return {stem, json_name};
  }

  // One common leading folder.
  if (names.empty())
    return {};
  auto components = path_components(names.front());
  if (components.empty())
    return {};
  std::string first;
  switch (components.front().kind) {
  case PathComponent::Kind::Root: first = "\\"; break;
  default: first = std::string(components.front().text); break;
  }
  if (!base::text::is_valid_utf8(first))
    return {};
  bool under_folder = false;
  for (const std::string& name : names) {
    if (name == first)
      continue;
    if (name.size() > first.size() && name.starts_with(first) && is_separator(name[first.size()])) {
      under_folder = true;
      continue;
    }
    return {};
  }
  // An archive whose names are all that one name (a lone top-level file) keeps it whole
  // rather than stripping it away to nothing.
  if (!under_folder)
    return {};
  return {first, std::nullopt};
}

std::optional<std::string> zip_safe_name(std::string_view stored_name) {
  if (stored_name.find('\0') != std::string_view::npos)
    return std::nullopt;
  // A leading drive or network prefix and root are dropped like the "." parts; they only
  // ever come first.
  std::vector<std::string_view> parts;
  for (const PathComponent& c : path_components(stored_name)) {
    switch (c.kind) {
    case PathComponent::Kind::Prefix:
    case PathComponent::Kind::Root:
    case PathComponent::Kind::CurDir: break;
    case PathComponent::Kind::ParentDir:
      if (parts.empty())
        return std::nullopt;
      parts.pop_back();
      break;
    case PathComponent::Kind::Normal: parts.push_back(c.text); break;
    }
  }
  return join_parts(parts);
}

std::string_view strip_root_prefix(std::string_view path, std::string_view prefix) {
  auto want = path_components(prefix);
  auto have = path_components(path);
  if (want.empty() || want.size() > have.size())
    return path;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i].kind != have[i].kind || want[i].text != have[i].text)
      return path;
  std::size_t start = have[want.size() - 1].end;
  while (start < path.size() && is_separator(path[start]))
    ++start;
  return path.substr(start);
}

std::expected<void, ArchiveError> check_path_traversal(std::string_view path) {
  // The lossy UTF-8 form of a path keeps every ASCII byte where it was, so both separators
  // are looked for in the bytes themselves; the text is converted only for the message.
  bool rejected = path.find("..\\") != std::string_view::npos ||
                  path.find("../") != std::string_view::npos || path == "..";
  if (!rejected)
    for (const PathComponent& c : path_components(path))
      if (c.kind == PathComponent::Kind::ParentDir)
        rejected = true;
  if (rejected)
    return std::unexpected(ArchiveError::traversal(base::text::to_utf8_lossy(path)));
  return {};
}

std::optional<std::vector<std::string_view>> relative_parts(std::string_view path) {
  std::vector<std::string_view> parts;
  for (const PathComponent& c : path_components(path)) {
    switch (c.kind) {
    case PathComponent::Kind::Prefix:
    case PathComponent::Kind::Root: return std::nullopt;
    case PathComponent::Kind::Normal: parts.push_back(c.text); break;
    default: break;
    }
  }
  return parts;
}

std::string join_parts(std::span<const std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) {
    if (!out.empty())
      out.push_back('/');
    out.append(part);
  }
  return out;
}

} // namespace zel::core
