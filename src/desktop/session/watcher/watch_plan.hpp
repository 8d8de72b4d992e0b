// The file watchers of a dev session, one forward and one reverse thread per staged
// dev-linked package: edits in the workspace reach the staged copy (asset sources collapsed
// with hotl and reloaded in Houdini), and assets Houdini saves in the staged copy go back into
// the form the workspace already keeps them in.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/records/app_error.hpp"
#include "desktop/session/session_context.hpp"
#include "desktop/session/watcher_handles.hpp"

namespace desktop::session {

struct WatchPlan {
  std::filesystem::path workspace; // the package's source folder
  std::filesystem::path staging;   // its copy staged for the session
  std::string session_id;
  // Houdini's asset tool of the session's installation, when it has one.
  std::optional<std::filesystem::path> hotl;
};

// The asset tool `bin/hotl` of an installation, when anything is there.
std::optional<std::filesystem::path> hotl_path(const std::filesystem::path& installation);

// Starts the forward and the reverse thread of each plan, in order ("bf-watcher-fwd-{}",
// "bf-watcher-rev-{}" with the session id); the caller registers the handle. A thread that
// cannot be made is an internal_error ("spawn forward watcher thread: ...").
std::expected<WatcherHandle, AppError> start_session_watchers(const SessionContext& context,
                                                              const std::vector<WatchPlan>& plans);

// The Python line that reloads a rebuilt asset file in Houdini.
std::string reload_hda_code(std::string_view path);

} // namespace desktop::session
