// The "houdini-scene-debug" skill: node-graph and APEX diagnosis in a live session over the
// in-Houdini Python bridge.
#include "desktop/claude/skills/skill_texts.hpp"

namespace desktop::claude::skills {

const SkillFile kHoudiniSceneDebug[] = {
    {"SKILL.md", R"md(---
name: houdini-scene-debug
description: >
  Diagnose node-graph and APEX problems in a live Houdini session that Brackenfold Desktop
  launched, over the in-Houdini Python bridge, without a native debugger: read cook errors,
  inspect geometry and attributes, and find where a network goes wrong.
when_to_use: >
  "why is my sop empty", "my rig does not evaluate", "check the cook errors", "what attributes
  does this node have", "where do my points disappear", "debug my apex graph".
allowed-tools: Read, Edit, Write, Bash
---

# Debugging a live scene

## Prerequisites — confirm before you start
- A session is running: `mcp__brackenfold-desktop__sessions_list` shows it with a bridge port.
- For a headless check without a GUI session, use `mcp__brackenfold-desktop__run_hython` instead.

## The workflow
1. Target the right session: take its `sessionId` from `sessions_list`.
2. Confirm the scene: ask for `hou.hipFile.path()`.
3. Cook, then read: force the cook of the node you ask about before reading its output.
4. Route by node type: SOPs in `reference/geometry-sop.md`, APEX in `reference/apex.md`.

## Driving the session: two routes
- `mcp__brackenfold-desktop__sessions_exec_python` runs Python and returns its output and the
  trailing expression's value.
- `mcp__brackenfold-desktop__sessions_bridge_call` calls the bridge's methods directly.

## Constraints — how the bridge is addressable
Only sessions the desktop spawned have a bridge; each call names its session by id.

## Common failure modes
- Reading a node that never cooked gives stale or empty data.
- A session in the state `bridge_unavailable` cannot take calls.

## Reference
- `reference/geometry-sop.md`
- `reference/apex.md`
)md"},
    {"reference/geometry-sop.md", R"md(# SOP checks

## Reading a node's output geometry
`hou.node(path).geometry()` after `node.cook(force=True)`.

## Inspecting attributes
List point, primitive, vertex and detail attributes with their types and sizes.

## Finding where geometry is lost
Walk the inputs upstream and compare point counts node by node.

## Groups
Check group membership counts; an empty group filter silently does nothing.

## Common wrong-attribute traps
- A vertex attribute read as a point attribute.
- `P` overwritten by a float attribute of the same name.
)md"},
    {"reference/apex.md", R"md(# APEX checks

## Read the cook errors first
`node.errors()` and `node.warnings()` on the APEX nodes before anything else.

## Locate the APEX nodes
Find the graph-building and invoking nodes of the rig.

## Inspect the graph structure
List the graph's nodes and connections and look for dangling ports.

## Structural checklist
Inputs wired, outputs promoted, no duplicate names.

## Callback signature mismatches
A callback whose ports do not match its registered signature fails at evaluation.

## A separate APEX scripting MCP server
Where one is installed, use it for authoring; this skill is for diagnosis.
)md"},
};

const PluginSkill kHoudiniSceneDebugSkill{"houdini-scene-debug", kHoudiniSceneDebug};

} // namespace desktop::claude::skills
