#include "platform/xdg_dirs.hpp"

#include "platform/home.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::xdg {
namespace {

std::optional<std::filesystem::path> from_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0')
    return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute())
    return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> base_dir(const char* variable, const char* fallback) {
  if (auto path = from_env(variable))
    return path;
  if (auto home = home_dir())
    return *home / fallback;
  return std::nullopt;
}

std::string_view default_user_dir(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
      {"DESKTOP", "Desktop"},     {"DOCUMENTS", "Documents"}, {"DOWNLOAD", "Downloads"},
      {"MUSIC", "Music"},         {"PICTURES", "Pictures"},   {"PUBLICSHARE", "Public"},
      {"TEMPLATES", "Templates"}, {"VIDEOS", "Videos"},
  };
  for (const auto& [k, name] : kDefaults) {
    if (k == key)
      return name;
  }
  return {};
}

} // namespace

std::optional<std::filesystem::path> config_home() {
  return base_dir("XDG_CONFIG_HOME", ".config");
}
std::optional<std::filesystem::path> data_home() {
  return base_dir("XDG_DATA_HOME", ".local/share");
}
std::optional<std::filesystem::path> cache_home() {
  return base_dir("XDG_CACHE_HOME", ".cache");
}
std::optional<std::filesystem::path> state_home() {
  return base_dir("XDG_STATE_HOME", ".local/state");
}
std::optional<std::filesystem::path> runtime_dir() {
  return from_env("XDG_RUNTIME_DIR");
}

std::optional<std::filesystem::path> parse_user_dirs(std::string_view text, std::string_view key,
                                                     const std::filesystem::path& home) {
  const std::string wanted = "XDG_" + std::string(key) + "_DIR=";
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with(wanted))
      continue;
    std::string_view value = std::string_view(line).substr(wanted.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
      return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string out;
    std::filesystem::path base;
    if (value.starts_with("$HOME")) {
      base = home;
      value.remove_prefix(5);
      if (!value.empty() && value.front() != '/')
        return std::nullopt;
    } else if (!value.starts_with("/")) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size())
        ++i;
      out.push_back(value[i]);
    }
    if (base.empty())
      return std::filesystem::path(out);
    return out.empty() || out == "/" ? base : base / std::string_view(out).substr(1);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> user_dir(std::string_view key) {
  const auto home = home_dir();
  if (!home)
    return std::nullopt;
  if (const auto config = config_home()) {
    std::ifstream in(*config / "user-dirs.dirs");
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      if (auto found = parse_user_dirs(text.str(), key, *home))
        return found;
    }
  }
  const auto fallback = default_user_dir(key);
  if (fallback.empty())
    return std::nullopt;
  return *home / fallback;
}

} // namespace platform::xdg
