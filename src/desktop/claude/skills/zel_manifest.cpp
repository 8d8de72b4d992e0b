// The "zel-manifest" skill: writing, fixing and migrating a package's zel.toml.
#include "desktop/claude/skills/skill_texts.hpp"

namespace desktop::claude::skills {

const SkillFile kZelManifest[] = {
    {"SKILL.md", R"md(---
name: zel-manifest
description: >
  Author, fix or migrate a Brackenfold package's zel.toml manifest (Manifest 2.0): create a new
  package, choose its Houdini range, bring back environment variables that a package lost, ship a
  Claude Code plugin from a package, and repair parse errors caused by legacy 1.x sections.
when_to_use: >
  "create a zel package", "my package does not load in Houdini", "which houdini versions does this
  support", "my env vars are gone", "ship a claude plugin with my package", "zel.toml parse error",
  "migrate my old manifest".
allowed-tools: Read, Edit, Write, Bash(zel:*)
---

# zel.toml manifests

Before anything else, find out whether the package manager's command-line tool is available:

```sh
zel --version || echo "ZEL_CLI_ABSENT: work from the reference files below and edit zel.toml directly"
```

When the marker `ZEL_CLI_ABSENT` is printed, do not try to install anything: read the reference
files of this skill and edit the manifest by hand.

## Decision tree

### A. A new package
Start from `templates/zel.toml`. Fill `[package]` (name, version, creator), then `[compat]`.

### B. Add or fix a section
Look the section up in `reference/schema.md` and change only that section.

### C. Migrate a 1.x file
Follow the migration map at the end of `reference/schema.md`; old tables make the parser fail.

### D. Ship a Claude Code plugin
Declare the plugin folders in `[runtime]` under `BF_CLAUDE_PLUGINS`; see
`reference/bf-conventions.md`.

### E. Build and pack a release archive
Read `reference/build-and-release.md`: build and pack are two separate steps.

### F. Declare the operators
Add one `[[operators]]` entry per asset; the asset index is described in `reference/schema.md`.

### The package does not register in Houdini 22
Check `[compat]` first: a range that stops below 22 keeps the package out of the session.

## Validate
Run `zel check` when the tool is there, or read the file back against `reference/schema.md`.

## Reference
- `reference/schema.md`
- `reference/bf-conventions.md`
- `reference/python-and-scripts.md`
- `reference/build-and-release.md`
- `templates/zel.toml`
)md"},
    {"reference/schema.md", R"md(# zel.toml schema (Manifest 2.0)

## Contents
[package], [compat], [dependencies], [python_dependencies], [runtime], [scripts], [stage],
[[operators]], [[registries]], migrating from Manifest 1.x.

## [package] (required)
- `name`: the package path `creator/slug`.
- `version`: a semantic version.
- `description`, `authors`, `license`: optional text.

## [compat]
- `houdini`: a version requirement such as `">=20.5, <22"`.

## [dependencies]
Other packages by path, each with a version requirement.

## [python_dependencies]
Python requirements installed into the package's own virtual environment.

## [runtime]
Environment variables the package sets in Houdini. Each entry names the variable and its value;
the required values must be present or the launch stops and asks the user for them.

## [scripts]
Named scripts and the `bf_*` hooks (`bf_prepare` and others).

## [stage]
Which files go into the staged package and which stay out.

## [[operators]], the asset index
One entry per digital asset: its operator type name and the file that holds it.

## [[registries]]
Extra registries the package's dependencies come from.

## Migrating from Manifest 1.x
- `[env]` becomes `[runtime]`.
- `[houdini]` becomes `[compat]` with a `houdini` requirement.
- `[python]` becomes `[python_dependencies]`.
)md"},
    {"reference/bf-conventions.md", R"md(# Brackenfold conventions

## Shipping Claude Code plugins: BF_CLAUDE_PLUGINS
A package declares the Claude Code plugins it ships with the runtime variable
`BF_CLAUDE_PLUGINS`: a path list of absolute plugin folders, each laid out as a Claude Code
plugin (`.claude-plugin/plugin.json` and its content).

## How the desktop consumes it
When a project is prepared, the desktop gathers the folders of every package of the project,
copies them into one marketplace per project and, when plugin discovery is switched on in its
settings, registers that marketplace with Claude Code. Install the plugins from inside Claude
Code as `<plugin>@<marketplace>`.

## The install_source branch
Scripts can branch on where the package came from: `dev` for a developer workspace linked as a
dev override, `registry` for a published version.
)md"},
    {"reference/python-and-scripts.md", R"md(# Python and scripts

## Project-wide Python dependencies
`[python_dependencies]` builds one virtual environment per set of requirements.

## Per-script virtual environments
Scripts and `bf_*` hooks may name their own requirements; they run inside the package's full
environment. User-facing scripts carry display metadata (a title and a description).

## Shipping a prebuilt executable as a script
Point the script at the executable inside the package; no interpreter is involved.

## The "Python was not found" trap
On Windows, exit code 9009 means the `python` on PATH is the store stub: use the package's own
environment instead.

## Two levels of isolation
The project's environment for Houdini, and each script's own environment for tooling.
)md"},
    {"reference/build-and-release.md", R"md(# Build and release

## Build, then pack
Building produces the files; packing turns them into a signed archive. Run them as two steps.

## Build profiles
`ZEL_BUILD_PROFILE` names the profile (debug or release) a build script should use.

## Prepack scripts must not destroy their input
A prepack script that deletes its sources makes the next build fail.

## Ignore files
`.zelignore` keeps files out of the archive.

## Staging selection traps
A `[stage]` rule that is too broad ships build output twice.

## The operator asset index
Keep `[[operators]]` in step with the assets in the archive.

## Content per Houdini major version
`ZEL_HOUDINI_MAJORS` lets one archive carry content for several Houdini majors.
)md"},
    {"templates/zel.toml", R"md(# A starter manifest: replace every value in angle brackets.
[package]
name = "<creator>/<slug>"
version = "0.1.0"
description = "<what the package does>"

[compat]
# The Houdini versions the package supports.
houdini = ">=20.5"

[dependencies]

[runtime]
# Environment variables set in Houdini, for example:
# MY_TOOL_ROOT = "$ZEL_PACKAGE_ROOT"
)md"},
};

const PluginSkill kZelManifestSkill{"zel-manifest", kZelManifest};

} // namespace desktop::claude::skills
