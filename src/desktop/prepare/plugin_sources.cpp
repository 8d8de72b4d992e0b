#include "desktop/prepare/plugin_sources.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/log/log.hpp"
#include "platform/os_error.hpp"

namespace desktop::prepare {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::claude_plugins";
constexpr std::string_view kPluginsVariable = "BF_CLAUDE_PLUGINS";

// Whether `folder` (canonical) lies in the package's own folder, itself resolved.
bool inside_package(const std::map<std::string, fs::path>& package_roots,
                    std::string_view package_name, const fs::path& folder) {
  const auto root = package_roots.find(std::string(package_name));
  if (root == package_roots.end())
    return false;
  std::error_code ec;
  const fs::path canonical_root = fs::canonical(root->second, ec);
  if (ec)
    return false;
  const auto [root_end, folder_end] =
      std::mismatch(canonical_root.begin(), canonical_root.end(), folder.begin(), folder.end());
  return root_end == canonical_root.end();
}

} // namespace

std::vector<std::string> split_path_list(std::string_view text, const platform::HostFacts& host) {
  const bool quotes = host.os == platform::OsFamily::Windows;
  std::vector<std::string> entries(1);
  bool quoted = false;
  for (const char c : text) {
    if (quotes && c == '"')
      quoted = !quoted;
    else if (c == host.path_list_separator && !quoted)
      entries.emplace_back();
    else
      entries.back() += c;
  }
  return entries;
}

std::vector<claude::ClaudePluginSource>
collect_plugin_sources(std::span<const PackageEnvVarView> vars,
                       const std::map<std::string, fs::path>& package_roots) {
  std::vector<claude::ClaudePluginSource> sources;
  std::set<fs::path> seen;
  for (const auto& var : vars) {
    if (var.name != kPluginsVariable)
      continue;
    for (const std::string& entry : split_path_list(var.value)) {
      if (entry.empty())
        continue;
      if (!fs::path(entry).is_absolute()) {
        base::log::warn(kTarget, "Ignoring non-absolute {} entry from package '{}': {}",
                        kPluginsVariable, var.package_name, entry);
        continue;
      }
      std::error_code ec;
      fs::path canonical = fs::canonical(entry, ec);
      if (ec) {
        base::log::warn(kTarget,
                        "Skipping {} entry from package '{}' that cannot be canonicalized ({}): {}",
                        kPluginsVariable, var.package_name, entry, platform::os_error_text(ec));
        continue;
      }
      if (!inside_package(package_roots, var.package_name, canonical)) {
        base::log::warn(kTarget,
                        "Skipping {} entry from package '{}' outside its package folder: {}",
                        kPluginsVariable, var.package_name, entry);
        continue;
      }
      if (!seen.insert(canonical).second)
        continue;
      sources.push_back({std::move(canonical), std::string(var.package_name)});
    }
  }
  return sources;
}

} // namespace desktop::prepare
