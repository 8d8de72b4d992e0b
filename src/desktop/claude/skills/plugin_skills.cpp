#include "desktop/claude/skills/plugin_skills.hpp"

#include <array>

#include "desktop/claude/skills/skill_texts.hpp"

namespace desktop::claude {

std::span<const PluginSkill> plugin_skills() {
  static const std::array<PluginSkill, 3> kSkills = {
      skills::kZelManifestSkill, skills::kHoudiniDsoDebugSkill, skills::kHoudiniSceneDebugSkill};
  return kSkills;
}

} // namespace desktop::claude
