// The "houdini-dso-debug" skill: a native debugging or profiling session against a launched
// Houdini. Its texts are the files of houdini-dso-debug/ beside this one, embedded by the build.
#include "desktop/claude/skills/skill_texts.hpp"

namespace desktop::claude::skills {

namespace houdini_dso_debug {

constexpr char kSkill[] = {
#include "desktop/claude/skills/houdini-dso-debug/SKILL.md.inc"
};
constexpr char kReferenceBrackenfoldWorkflow[] = {
#include "desktop/claude/skills/houdini-dso-debug/reference/brackenfold-workflow.md.inc"
};
constexpr char kReferenceBuildAndAttach[] = {
#include "desktop/claude/skills/houdini-dso-debug/reference/build-and-attach.md.inc"
};
constexpr char kReferenceProfiling[] = {
#include "desktop/claude/skills/houdini-dso-debug/reference/profiling.md.inc"
};
constexpr char kTemplateLaunchJson[] = {
#include "desktop/claude/skills/houdini-dso-debug/templates/launch.json.inc"
};
constexpr char kReferenceCodeReview[] = {
#include "desktop/claude/skills/houdini-dso-debug/reference/code-review.md.inc"
};

} // namespace houdini_dso_debug

const SkillFile kHoudiniDsoDebug[] = {
    {"SKILL.md", embedded_text(houdini_dso_debug::kSkill)},
    {"reference/brackenfold-workflow.md",
     embedded_text(houdini_dso_debug::kReferenceBrackenfoldWorkflow)},
    {"reference/build-and-attach.md", embedded_text(houdini_dso_debug::kReferenceBuildAndAttach)},
    {"reference/profiling.md", embedded_text(houdini_dso_debug::kReferenceProfiling)},
    {"templates/launch.json", embedded_text(houdini_dso_debug::kTemplateLaunchJson)},
    {"reference/code-review.md", embedded_text(houdini_dso_debug::kReferenceCodeReview)},
};

const PluginSkill kHoudiniDsoDebugSkill{"houdini-dso-debug", kHoudiniDsoDebug};

} // namespace desktop::claude::skills
