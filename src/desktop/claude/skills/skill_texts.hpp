// The three embedded skills, one source file each. Their texts are plain files in the skill
// folders beside these sources; the build turns each into an array of its bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "desktop/claude/skills/plugin_skills.hpp"

namespace desktop::claude::skills {

// The whole array: the embedded bytes carry no terminating NUL.
template <std::size_t N> constexpr std::string_view embedded_text(const char (&bytes)[N]) {
  return std::string_view(bytes, N);
}

extern const PluginSkill kZelManifestSkill;
extern const PluginSkill kHoudiniDsoDebugSkill;
extern const PluginSkill kHoudiniSceneDebugSkill;

} // namespace desktop::claude::skills
