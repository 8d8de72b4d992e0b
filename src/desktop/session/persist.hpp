// The snapshot file `sessions.json` in the application folder: every session record, so that
// Houdini sessions that outlive the application are found again at the next start. Written
// after each change to the records, read once at start-up. It holds no secret: tokens and the
// owned flag are never written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/session/model.hpp"
#include "desktop/session/registry.hpp"

namespace desktop::session {

// `~/.brackenfold/sessions.json`; none when the application folder cannot be resolved.
std::optional<std::filesystem::path> sessions_json_path();

// The file's text: the records pretty-printed (two-space indent, no final newline); "[]" for
// none.
std::string serialize_sessions(const std::vector<Session>& sessions);

// Takes a snapshot of `registry` and writes it. Snapshots are taken and written under one
// process-wide lock, so an older snapshot never replaces a newer one, and every write goes
// through a temporary file of its own. Never fails its caller: faults are logged.
void persist_sessions_snapshot(const SessionRegistry& registry);

// The records of the file, in file order, each with an empty token and not owned. An absent
// file gives none silently; an unreadable or corrupt one gives none with a warning.
std::vector<Session> load_sessions_snapshot();

} // namespace desktop::session
