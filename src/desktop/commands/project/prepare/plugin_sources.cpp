#include "desktop/commands/project/prepare/plugin_sources.hpp"

#include <filesystem>
#include <set>
#include <system_error>

#include "base/log/log.hpp"
#include "platform/os_error.hpp"

namespace desktop::commands {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::claude_plugins";
constexpr std::string_view kPluginsVariable = "BF_CLAUDE_PLUGINS";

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

std::vector<ClaudePluginSource>
collect_plugin_sources(std::span<const utils::PackageEnvVarView> vars) {
  std::vector<ClaudePluginSource> sources;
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
      if (!seen.insert(canonical).second)
        continue;
      sources.push_back({std::move(canonical), std::string(var.package_name)});
    }
  }
  return sources;
}

} // namespace desktop::commands
