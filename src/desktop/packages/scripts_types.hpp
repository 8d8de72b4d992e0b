// A package's user-facing scripts as the front-end lists them, the answer of a run and the event
// of a finished project script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::packages {

struct ScriptEntry {
  std::string name;
  std::string command;
  std::string label;
  std::optional<std::string> description;
};

struct PackageScripts {
  std::string package_name;
  std::string package_version;
  std::vector<ScriptEntry> scripts;
};

struct ScriptFinishedEvent {
  std::string project_id;
  std::string package_name;
  std::string script_name;
  std::optional<std::int32_t> exit_code;
  bool success = false;
};

struct ScriptRunResult {
  bool success = false;
};

const base::codec::RecordDesc& describe(base::codec::Tag<ScriptEntry>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageScripts>);
const base::codec::RecordDesc& describe(base::codec::Tag<ScriptFinishedEvent>);
const base::codec::RecordDesc& describe(base::codec::Tag<ScriptRunResult>);

// "script-finished-event"; a failed send is only logged.
void emit_script_finished(const webview::AppHandle& app, ScriptFinishedEvent event);

} // namespace desktop::packages
