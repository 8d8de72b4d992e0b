// The Claude Code plugin folders a project's packages name in their BF_CLAUDE_PLUGINS
// variables, gathered for the project's marketplace.
#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/claude/project_marketplace_writer.hpp"
#include "desktop/prepare/required_env.hpp"
#include "platform/host.hpp"

namespace desktop::prepare {

// A path list as this system splits one: at the host's separator; on Windows a stretch in
// double quotes may hold the separator and the quotes are dropped.
std::vector<std::string> split_path_list(std::string_view text,
                                         const platform::HostFacts& host = platform::host());

// Every usable folder of the variables named exactly BF_CLAUDE_PLUGINS, in order: relative
// entries, folders that cannot be resolved and folders outside the declaring package's own
// folder (`package_roots`, by package name) are logged and skipped, and a folder named twice
// (also through a link) belongs to the first package that named it.
std::vector<claude::ClaudePluginSource>
collect_plugin_sources(std::span<const PackageEnvVarView> vars,
                       const std::map<std::string, std::filesystem::path>& package_roots);

} // namespace desktop::prepare
