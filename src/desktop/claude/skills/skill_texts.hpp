// The three embedded skills, one source file each.
#pragma once

#include "desktop/claude/skills/plugin_skills.hpp"

namespace desktop::claude::skills {

extern const PluginSkill kZelManifestSkill;
extern const PluginSkill kHoudiniDsoDebugSkill;
extern const PluginSkill kHoudiniSceneDebugSkill;

} // namespace desktop::claude::skills
