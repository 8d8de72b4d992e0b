#include "webview/paths/base_dirs.hpp"

#include "platform/home.hpp"
#include "platform/process/self_process.hpp"
#include "platform/xdg_dirs.hpp"

#include <cstdlib>
#include <optional>

namespace webview {
namespace {

using Path = std::optional<std::filesystem::path>;

Path under(Path base, std::string_view child) {
  if (!base)
    return std::nullopt;
  return *base / child;
}

Path temp_dir() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '/')
    return std::filesystem::path(tmp);
  return std::filesystem::path("/tmp");
}

Path lookup(std::string_view name, std::string_view id) {
  namespace xdg = platform::xdg;
  if (name == "audio")
    return xdg::user_dir("MUSIC");
  if (name == "cache")
    return xdg::cache_home();
  if (name == "config")
    return xdg::config_home();
  if (name == "data" || name == "localData")
    return xdg::data_home();
  if (name == "document")
    return xdg::user_dir("DOCUMENTS");
  if (name == "download")
    return xdg::user_dir("DOWNLOAD");
  if (name == "picture")
    return xdg::user_dir("PICTURES");
  if (name == "public")
    return xdg::user_dir("PUBLICSHARE");
  if (name == "video")
    return xdg::user_dir("VIDEOS");
  if (name == "desktop")
    return xdg::user_dir("DESKTOP");
  if (name == "template")
    return xdg::user_dir("TEMPLATES");
  if (name == "resource")
    return platform::own_executable().parent_path();
  if (name == "temp")
    return temp_dir();
  if (name == "appConfig")
    return under(xdg::config_home(), id);
  if (name == "appData" || name == "appLocalData")
    return under(xdg::data_home(), id);
  if (name == "appCache")
    return under(xdg::cache_home(), id);
  if (name == "appLog")
    return under(under(xdg::data_home(), id), "logs");
  if (name == "executable")
    return under(platform::home_dir(), ".local/bin");
  if (name == "font")
    return under(xdg::data_home(), "fonts");
  if (name == "home")
    return platform::home_dir();
  if (name == "runtime")
    return xdg::runtime_dir();
  return std::nullopt;
}

bool known(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "audio",    "cache",      "config",    "data",    "localData",    "document",
      "download", "picture",    "public",    "video",   "desktop",      "template",
      "resource", "temp",       "appConfig", "appData", "appLocalData", "appCache",
      "appLog",   "executable", "font",      "home",    "runtime"};
  for (const auto n : kNames) {
    if (n == name)
      return true;
  }
  return false;
}

} // namespace

std::expected<std::filesystem::path, BaseDirError> app_config_dir(std::string_view identifier) {
  return base_directory("appConfig", identifier);
}

std::expected<std::filesystem::path, BaseDirError> base_directory(std::string_view name,
                                                                  std::string_view identifier) {
  if (!known(name))
    return std::unexpected(UnknownBaseDirectory{std::string(name)});
  auto path = lookup(name, identifier);
  if (!path)
    return std::unexpected(UnresolvedBaseDirectory{std::string(name)});
  return *path;
}

} // namespace webview
