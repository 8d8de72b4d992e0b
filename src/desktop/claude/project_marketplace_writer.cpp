#include "desktop/claude/project_marketplace_writer.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/api/slug.hpp"
#include "desktop/claude/claude_registry.hpp"
#include "desktop/environment/env.hpp"
#include "platform/os_error.hpp"

namespace desktop::claude {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::claude_plugins";

std::string shown(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

AppError filesystem_error(std::string message) {
  return AppError{ErrorCode::FilesystemError, std::move(message), std::nullopt};
}

// The folder's own slug, else the package's, else "plugin"; then "-2", "-3"... until unused.
std::string plugin_name(const ClaudePluginSource& source, std::set<std::string>& taken) {
  std::string base;
  if (const std::string last = source.path.filename().string();
      !last.empty() && base::text::is_valid_utf8(last))
    base = api::slugify(last);
  if (base.empty())
    base = api::slugify(source.package_name);
  if (base.empty())
    base = "plugin";
  std::string name = base;
  for (int n = 2; taken.contains(name); ++n)
    name = fmt::format("{}-{}", base, n);
  taken.insert(name);
  return name;
}

} // namespace

std::expected<fs::path, AppError> claude_projects_dir(std::string_view name) {
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  return *home / "claude-projects" / std::string(name);
}

namespace {

bool is_within(const fs::path& root, const fs::path& path) {
  const auto [root_end, path_end] =
      std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end();
}

// `root` is the canonical folder the copy started from; nothing outside it is ever read.
std::error_code copy_tree(const fs::path& root, const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec)
    return ec;
  fs::directory_iterator entries(from, ec);
  if (ec)
    return ec;
  for (const fs::directory_iterator end; entries != end; entries.increment(ec)) {
    const fs::path source = entries->path();
    const fs::path target = to / source.filename();
    const fs::file_status status = entries->symlink_status(ec);
    if (ec)
      return ec;
    if (fs::is_symlink(status)) {
      // A link to a folder is never followed (a loop would never end), and one that leads out
      // of the plugin's folder is not copied.
      std::error_code resolve;
      const fs::path resolved = fs::canonical(source, resolve);
      if (resolve || !fs::is_regular_file(resolved, resolve) || !is_within(root, resolved)) {
        base::log::warn(kTarget, "Skipping link {} in Claude plugin folder {}", shown(source),
                        shown(root));
        continue;
      }
      fs::copy_file(resolved, target, fs::copy_options::overwrite_existing, ec);
    } else if (fs::is_directory(status)) {
      ec = copy_tree(root, source, target);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    }
    if (ec)
      return ec;
  }
  return ec;
}

} // namespace

std::error_code copy_dir_recursive(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::path root = fs::canonical(from, ec);
  if (ec)
    return ec;
  return copy_tree(root, root, to);
}

std::expected<std::optional<fs::path>, AppError>
write_project_marketplace(const std::vector<ClaudePluginSource>& sources, const fs::path& folder,
                          std::string_view name) {
  std::error_code ec;
  if (sources.empty()) {
    if (fs::exists(folder, ec)) {
      fs::remove_all(folder, ec);
      if (ec)
        base::log::warn(kTarget, "Failed to remove stale marketplace dir {}: {}", shown(folder),
                        platform::os_error_text(ec));
    }
    return std::nullopt;
  }
  if (fs::exists(folder, ec)) {
    fs::remove_all(folder, ec);
    if (ec)
      return std::unexpected(filesystem_error(fmt::format(
          "Failed to clear marketplace dir {}: {}", shown(folder), platform::os_error_text(ec))));
  }
  const fs::path meta = folder / ".claude-plugin";
  fs::create_directories(meta, ec);
  if (ec)
    return std::unexpected(
        filesystem_error(fmt::format("Failed to create Claude marketplace dir {}: {}", shown(meta),
                                     platform::os_error_text(ec))));

  std::set<std::string> taken;
  nlohmann::json plugins = nlohmann::json::array();
  for (const auto& source : sources) {
    const std::string plugin = plugin_name(source, taken);
    const fs::path target = folder / plugin;
    if (auto failed = copy_dir_recursive(source.path, target))
      return std::unexpected(filesystem_error(
          fmt::format("Failed to copy plugin '{}' from {} to {}: {}", source.package_name,
                      shown(source.path), shown(target), platform::os_error_text(failed))));
    plugins.push_back({{"description", "Claude Code plugin shipped with " + source.package_name},
                       {"name", plugin},
                       {"source", "./" + plugin}});
  }
  const nlohmann::json document = {
      {"name", std::string(name)}, {"owner", {{"name", "Brackenfold"}}}, {"plugins", plugins}};
  const fs::path file = meta / "marketplace.json";
  if (const auto failed = write_json_in_place(file, document))
    return std::unexpected(
        filesystem_error(fmt::format("Failed to write marketplace.json at {}: {}", shown(file),
                                     platform::os_error_text(failed))));
  base::log::info(kTarget, "Wrote Claude Code marketplace with {} plugin(s) to {}", sources.size(),
                  shown(file));
  return folder;
}

} // namespace desktop::claude
