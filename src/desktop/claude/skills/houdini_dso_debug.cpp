// The "houdini-dso-debug" skill: native debugging and profiling of HDK plugins in a Houdini the
// desktop launched.
#include "desktop/claude/skills/skill_texts.hpp"

namespace desktop::claude::skills {

const SkillFile kHoudiniDsoDebug[] = {
    {"SKILL.md", R"md(---
name: houdini-dso-debug
description: >
  Run a native debugging or profiling session against a Houdini that Brackenfold Desktop
  launched, for HDK plugin (DSO) work: link the package as a dev override, build it with debug
  symbols, launch a debug Houdini, attach a debugger and reproduce, or profile it.
when_to_use: >
  "my HDK node crashes Houdini", "attach a debugger to houdini", "debug my DSO", "profile my sop",
  "houdini is slow with my plugin", "get a callstack from houdini".
allowed-tools: Read, Edit, Write, Bash, Grep, Glob
---

# Debugging a DSO in a launched Houdini

## Prerequisites — confirm before you start
- Brackenfold Desktop is running and its Remote Control API is on (the MCP tools answer).
- The project exists (`mcp__brackenfold-desktop__get_projects`).
- The package's source workspace builds on this machine.

## The workflow
1. Link the package as a dev override: `mcp__brackenfold-desktop__add_dev_package`.
2. Build the DSO with debug symbols (`reference/build-and-attach.md`).
3. Make sure Houdini's own debug symbols are present:
   `mcp__brackenfold-desktop__sidefx_install_symbols`, then poll
   `mcp__brackenfold-desktop__sidefx_install_symbols_status`.
4. Launch a debug Houdini: `mcp__brackenfold-desktop__launch_project` with
   `use_dev_overrides: true`, then find its session with `mcp__brackenfold-desktop__sessions_list`.
5. Attach the debugger to the session's pid and reproduce.
6. Profiling: see `reference/profiling.md`.

## Common failure modes
- The production build loaded instead of the dev one: the launch was not a dev launch.
- Breakpoints never bind: the DSO was built without symbols, or Houdini loaded another copy.
- Attaching to the launcher instead of Houdini: take the pid from `sessions_list`.

## Reference
- `reference/brackenfold-workflow.md`
- `reference/build-and-attach.md`
- `reference/profiling.md`
- `reference/code-review.md`
- `templates/launch.json`
)md"},
    {"reference/brackenfold-workflow.md", R"md(# The Brackenfold side of the workflow

## Tool map
| Step | Tool |
|---|---|
| link the workspace | `mcp__brackenfold-desktop__add_dev_package` |
| Houdini debug symbols | `mcp__brackenfold-desktop__sidefx_install_symbols`, then poll `mcp__brackenfold-desktop__sidefx_install_symbols_status` |
| dev launch | `mcp__brackenfold-desktop__launch_project` with `use_dev_overrides: true` |
| pid and bridge port | `mcp__brackenfold-desktop__sessions_list` |
| run Python in the session | `mcp__brackenfold-desktop__sessions_exec_python` |

## Which build a dev launch loads
A dev launch loads the linked workspace for every package with a dev override, and the
published versions for the rest.

## The restart loop after native changes
A DSO cannot be reloaded in place: rebuild, then `mcp__brackenfold-desktop__sessions_restart`
with `use_dev_overrides: true`, and attach again.
)md"},
    {"reference/build-and-attach.md", R"md(# Building a debuggable DSO and attaching

## Building with symbols
- The package's build with a debug profile (`ZEL_BUILD_PROFILE=debug`).
- The Houdini compile tool, or CMake with Houdini's CMake package.
- On Windows, link against the release runtime as Houdini does, even in a debug build.
- Build against the exact Houdini version the project launches.

## Where Houdini finds the DSO
In the package's `dso` folder, through the staged package environment.

## SideFX debug symbols
Install them once per build; they make Houdini's own frames readable.

## Which process to attach to
The Houdini process of the session (its pid in `sessions_list`), never the launcher.

## Attaching with VSCode
Use `templates/launch.json` and put the pid in.

## The dev loop end to end
Edit, build, restart the session, attach, reproduce.

## Pitfalls
- Version mismatch between the build and the launched Houdini.
- A stale DSO left in the store shadowing the dev build.
)md"},
    {"reference/profiling.md", R"md(# Profiling

## 1. The Houdini Performance Monitor
Start here: it shows cook times per node.

## 2. Optional instrumentation
The HDK's performance classes add your own events to the monitor.

## 3. Native CPU profilers
Launch under a profiler: `mcp__brackenfold-desktop__launch_project` with `profiler: "vtune"` or
a custom wrapper; the result's report path says where the report lands.

## 4. GPU and CUDA tracing
Launch under `profiler: "nsys"`; GPU tracing must launch under the profiler, not attach.

## 5. Profiling an APEX rig
Profile the graph evaluation with the Performance Monitor first, then natively if needed.
)md"},
    {"templates/launch.json", R"md({
  "version": "0.2.0",
  "configurations": [
    {
      "name": "Attach to Houdini (Windows)",
      "type": "cppvsdbg",
      "request": "attach",
      "processId": "${command:pickProcess}"
    },
    {
      "name": "Attach to Houdini (Linux)",
      "type": "cppdbg",
      "request": "attach",
      "program": "/opt/hfs/bin/houdini",
      "processId": "${command:pickProcess}",
      "MIMode": "gdb"
    },
    {
      "name": "Attach to Houdini (macOS)",
      "type": "cppdbg",
      "request": "attach",
      "program": "/Applications/Houdini/Current/Houdini.app/Contents/MacOS/houdini",
      "processId": "${command:pickProcess}",
      "MIMode": "lldb"
    }
  ]
}
)md"},
    {"reference/code-review.md", R"md(# Review checklists

## HDK operators
- Inputs locked and unlocked in pairs; no geometry kept across cooks without a reason.
- Parameters read once per cook, at the time they are evaluated.

## CUDA, GPU and OpenCL
- Every allocation freed on every path; errors checked after each launch.

## Houdini Python (HOM, callbacks, PDG)
- Callbacks never raise; long work leaves the UI thread.

## Cross-cutting
- Thread safety of shared caches; no global state without a lock.
)md"},
};

const PluginSkill kHoudiniDsoDebugSkill{"houdini-dso-debug", kHoudiniDsoDebug};

} // namespace desktop::claude::skills
