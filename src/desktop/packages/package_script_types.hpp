// Where a package script comes from (a package folder or an installed package) and the event
// of a finished package script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/codec/descriptor.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::packages {

// A dev package: its `zel.toml` is read from this folder.
struct PackageScriptsPath {
  std::string path;
};

// A package installed in the package store, by name and version.
struct PackageScriptsInstalled {
  std::string name;
  std::string version;
};

// Written as one object whose "type" is "path" or "installed".
using PackageScriptsSource = std::variant<PackageScriptsPath, PackageScriptsInstalled>;

// The payload of "package-script-finished-event".
struct PackageScriptFinishedEvent {
  std::string source_key; // "path:{folder}" or "inst:{name}@{version}"
  std::string script_name;
  std::optional<std::int32_t> exit_code; // none when the run was cancelled
  bool success = false;
};

const base::codec::RecordDesc& describe(base::codec::Tag<PackageScriptsPath>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageScriptsInstalled>);
const base::codec::UnionDesc& describe(base::codec::Tag<PackageScriptsSource>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageScriptFinishedEvent>);

// "package-script-finished-event"; a failed send is only logged.
void emit_package_script_finished(const webview::AppHandle& app, PackageScriptFinishedEvent event);

} // namespace desktop::packages
