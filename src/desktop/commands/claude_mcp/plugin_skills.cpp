#include "desktop/commands/claude_mcp/plugin_skills.hpp"

#include <array>

#include "desktop/commands/claude_mcp/skills/skill_texts.hpp"

namespace desktop::commands {

std::span<const PluginSkill> plugin_skills() {
  static const std::array<PluginSkill, 3> kSkills = {
      skills::kZelManifestSkill, skills::kHoudiniDsoDebugSkill, skills::kHoudiniSceneDebugSkill};
  return kSkills;
}

} // namespace desktop::commands
