// The "houdini-scene-debug" skill: node-graph and APEX problems in a live session, over its bridge.
// Its texts are the files of houdini-scene-debug/ beside this one, embedded by the build.
#include "desktop/claude/skills/skill_texts.hpp"

namespace desktop::claude::skills {

namespace houdini_scene_debug {

constexpr char kSkill[] = {
#include "desktop/claude/skills/houdini-scene-debug/SKILL.md.inc"
};
constexpr char kReferenceGeometrySop[] = {
#include "desktop/claude/skills/houdini-scene-debug/reference/geometry-sop.md.inc"
};
constexpr char kReferenceApex[] = {
#include "desktop/claude/skills/houdini-scene-debug/reference/apex.md.inc"
};

} // namespace houdini_scene_debug

const SkillFile kHoudiniSceneDebug[] = {
    {"SKILL.md", embedded_text(houdini_scene_debug::kSkill)},
    {"reference/geometry-sop.md", embedded_text(houdini_scene_debug::kReferenceGeometrySop)},
    {"reference/apex.md", embedded_text(houdini_scene_debug::kReferenceApex)},
};

const PluginSkill kHoudiniSceneDebugSkill{"houdini-scene-debug", kHoudiniSceneDebug};

} // namespace desktop::claude::skills
