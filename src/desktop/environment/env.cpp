#include "desktop/environment/env.hpp"

#include "base/fs/atomic_write.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "platform/home.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"

#include <cstdlib>

namespace desktop::environment {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::utils::env";

std::expected<Path, AppError> app_subdir(std::string_view name) {
  auto home = app_home_dir();
  if (!home)
    return std::unexpected(home.error());
  return *home / name;
}

// Whether `dir` is `root` or lies beneath it, compared lexically.
bool is_within(const Path& dir, const Path& root) {
  const Path rel = dir.lexically_normal().lexically_relative(root.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

// Debug list form: ["A", "B"].
std::string quoted_names(const EnvMap& variables) {
  std::string out = "[";
  bool first = true;
  for (const auto& [name, value] : variables) {
    if (!first)
      out += ", ";
    first = false;
    out += '"';
    for (char c : name) {
      if (c == '"' || c == '\\')
        out += '\\';
      out += c;
    }
    out += '"';
  }
  out += ']';
  return out;
}

} // namespace

std::expected<Path, AppError> app_home_dir() {
  auto home = platform::home_dir();
  if (!home) {
    return std::unexpected(
        AppError{ErrorCode::FilesystemError, "Could not resolve home directory", std::nullopt});
  }
  return *home / ".brackenfold";
}

std::expected<Path, AppError> archives_dir() {
  return app_subdir("archives");
}
std::expected<Path, AppError> downloads_dir() {
  return app_subdir("downloads");
}
std::expected<Path, AppError> houdini_installs_dir() {
  return app_subdir("houdini");
}
std::expected<Path, AppError> projects_dir() {
  return app_subdir("projects");
}
std::expected<Path, AppError> logs_dir() {
  return app_subdir("logs");
}

std::expected<Path, AppError> profiles_dir() {
  auto logs = logs_dir();
  if (!logs)
    return std::unexpected(logs.error());
  return *logs / "profiles";
}

std::expected<void, std::error_code> create_app_dir_all(const Path& dir) {
  std::error_code ec;
  if (auto home = app_home_dir(); home && is_within(dir, *home)) {
    if (home->has_parent_path())
      std::filesystem::create_directories(home->parent_path(), ec);
    if (ec)
      return std::unexpected(ec);
    if (auto made = platform::fs::make_private_dir(*home); !made)
      return std::unexpected(made.error());
  }
  std::filesystem::create_directories(dir, ec);
  if (ec)
    return std::unexpected(ec);
  return {};
}

std::expected<void, std::error_code> atomic_write(const Path& path, std::string_view bytes,
                                                  std::filesystem::perms mode) {
  if (path.has_parent_path()) {
    if (auto created = create_app_dir_all(path.parent_path()); !created)
      return created;
  }
  return base::fs::atomic_write(path, bytes, {.mode = mode, .create_parents = false});
}

std::string PathInaccessible::message() const {
  return fmt::format("Path does not exist or is inaccessible: {} ({})", path,
                     platform::os_error_text(error));
}

std::expected<Path, PathError> canonical_absolute_path(std::string_view text) {
  const Path path{std::string(text)};
  if (!path.is_absolute())
    return std::unexpected(PathNotAbsolute{std::string(text)});
  std::error_code ec;
  Path resolved = std::filesystem::canonical(path, ec);
  if (ec)
    return std::unexpected(PathInaccessible{std::string(text), ec});
  return resolved;
}

std::string merge_env_value(EnvVarMethod method, std::string_view new_value,
                            std::optional<std::string_view> existing, char separator) {
  const bool has_existing = existing && !existing->empty();
  std::string out;
  if (method == EnvVarMethod::Prepend && has_existing) {
    out.reserve(new_value.size() + existing->size() + 1);
    out.append(new_value).append(1, separator).append(*existing);
  } else if (method == EnvVarMethod::Append && has_existing) {
    out.reserve(new_value.size() + existing->size() + 1);
    out.append(*existing).append(1, separator).append(new_value);
  } else {
    out = new_value;
  }
  return out;
}

std::string merge_env_value(EnvVarMethod method, std::string_view new_value,
                            std::optional<std::string_view> existing) {
  return merge_env_value(method, new_value, existing, platform::host().path_list_separator);
}

EnvMap build_child_env(const std::optional<Path>& packages_dir, std::string_view project_name,
                       EnvMap variables, const EnvMethodMap& methods) {
  EnvMap env;
  if (packages_dir) {
    std::string text = base::text::path_to_utf8_lossy(*packages_dir);
    base::log::debug(kTarget, "HOUDINI_PACKAGE_DIR = {}", text);
    env.insert_or_assign("HOUDINI_PACKAGE_DIR", std::move(text));
  } else {
    base::log::debug(kTarget, "HOUDINI_PACKAGE_DIR not set (no packages dir)");
  }
  env.insert_or_assign("HOUDINI_USER", std::string(project_name));
  if (!variables.empty()) {
    if (base::log::enabled(kTarget, base::log::Level::Debug)) {
      base::log::debug(kTarget, "{} additional env vars: {}", variables.size(),
                       quoted_names(variables));
    }
  }
  for (auto& [name, value] : variables) {
    const auto found = methods.find(name);
    const EnvVarMethod method = found == methods.end() ? EnvVarMethod::Set : found->second;
    std::optional<std::string_view> existing;
    if (const char* current = std::getenv(name.c_str());
        current && base::text::is_valid_utf8(current)) {
      existing = current;
    }
    env.insert_or_assign(name, merge_env_value(method, value, existing));
  }
  return env;
}

} // namespace desktop::environment
