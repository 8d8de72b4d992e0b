// The `[scripts]` section of a manifest: the package's named commands, each a command line or
// a table that adds a Python environment, a label and a per-system command; and the queries
// that pick one out.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "base/codec/ordered_map.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"
#include "zel/package/env_value.hpp"

namespace zel::package {

struct PackageManifest;

// The table form of a script.
struct ScriptEnv {
  EnvValue cmd;
  std::optional<std::string> python{}; // the interpreter version of its own environment
  std::vector<std::string> requirements{};
  std::optional<std::string> label{};
  std::optional<std::string> description{};
  bool package_env = false; // run inside the package's environment instead

  friend bool operator==(const ScriptEnv&, const ScriptEnv&) = default;
};

struct ScriptEntry {
  using Plain = std::string;
  using Table = ScriptEnv;

  std::variant<Plain, Table> value;

  friend bool operator==(const ScriptEntry&, const ScriptEntry&) = default;
};

struct PackageScripts {
  base::codec::OrderedMap<ScriptEntry> entries; // by name, compared exactly

  friend bool operator==(const PackageScripts&, const PackageScripts&) = default;
};

// Closed; `package-env` also answers to `package_env`.
const base::codec::RecordDesc& describe(base::codec::Tag<ScriptEnv>);

// The same reader over any value source, and its writer, for the manifest's descriptor.
bool read_scripts(base::codec::Source& source, PackageScripts& out);
void write_scripts(base::codec::Sink& sink, const PackageScripts& scripts);

// A copy of the script stored under exactly `name`, or none.
std::optional<ScriptEntry> manifest_script_entry(const PackageManifest& manifest,
                                                 std::string_view name);
base::codec::OrderedMap<ScriptEntry> clone_manifest_scripts(const PackageManifest& manifest);

// The command line of a script for the operating system named "linux", "macos" or "windows"
// (case-sensitive); none when no branch can be chosen. A branch that tests the Houdini
// version, the Python version or the install source is never chosen for a script.
std::optional<std::string> script_cmd_for_os(const ScriptEntry& entry,
                                             std::optional<std::string_view> os);

} // namespace zel::package
