// The skills the desktop Claude Code plugin carries, compiled into the program and written out
// byte for byte when the plugin is installed.
#pragma once

#include <span>
#include <string_view>

namespace desktop::claude {

struct SkillFile {
  std::string_view path; // relative to the skill's folder, "/" separated
  std::string_view contents;
};

struct PluginSkill {
  std::string_view name;
  std::span<const SkillFile> files;
};

// zel-manifest, houdini-dso-debug and houdini-scene-debug, in that order.
std::span<const PluginSkill> plugin_skills();

} // namespace desktop::claude
