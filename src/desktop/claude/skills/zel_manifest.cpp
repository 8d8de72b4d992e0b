// The "zel-manifest" skill: writing, fixing and migrating a package's zel.toml.
// Its texts are the files of zel-manifest/ beside this one, embedded by the build.
#include "desktop/claude/skills/skill_texts.hpp"

namespace desktop::claude::skills {

namespace zel_manifest {

constexpr char kSkill[] = {
#include "desktop/claude/skills/zel-manifest/SKILL.md.inc"
};
constexpr char kReferenceSchema[] = {
#include "desktop/claude/skills/zel-manifest/reference/schema.md.inc"
};
constexpr char kReferenceBfConventions[] = {
#include "desktop/claude/skills/zel-manifest/reference/bf-conventions.md.inc"
};
constexpr char kReferencePythonAndScripts[] = {
#include "desktop/claude/skills/zel-manifest/reference/python-and-scripts.md.inc"
};
constexpr char kReferenceBuildAndRelease[] = {
#include "desktop/claude/skills/zel-manifest/reference/build-and-release.md.inc"
};
constexpr char kTemplateZelToml[] = {
#include "desktop/claude/skills/zel-manifest/templates/zel.toml.inc"
};

} // namespace zel_manifest

const SkillFile kZelManifest[] = {
    {"SKILL.md", embedded_text(zel_manifest::kSkill)},
    {"reference/schema.md", embedded_text(zel_manifest::kReferenceSchema)},
    {"reference/bf-conventions.md", embedded_text(zel_manifest::kReferenceBfConventions)},
    {"reference/python-and-scripts.md", embedded_text(zel_manifest::kReferencePythonAndScripts)},
    {"reference/build-and-release.md", embedded_text(zel_manifest::kReferenceBuildAndRelease)},
    {"templates/zel.toml", embedded_text(zel_manifest::kTemplateZelToml)},
};

const PluginSkill kZelManifestSkill{"zel-manifest", kZelManifest};

} // namespace desktop::claude::skills
