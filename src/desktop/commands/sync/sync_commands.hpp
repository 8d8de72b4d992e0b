// The shared-project sync commands as the command table serves them: the full sync, and the
// start and stop of the background loop held by the managed SyncManager.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/teams/sync/sync_types.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::teams::sync {
struct SyncEventSink;
}

namespace desktop::commands::sync {

// The events of the background sync, sent to every window of `app`.
desktop::teams::sync::SyncEventSink app_event_sink(const webview::AppHandle& app);

std::expected<desktop::teams::sync::SyncResult, AppError>
sync_shared_projects_command(const context::CommandContext& context, std::string org_slug);
// An absent interval is 60 s. A slug that cannot name an organization is refused before the
// loop starts.
std::expected<Unit, AppError>
start_background_sync_command(const context::CommandContext& context, std::string org_slug,
                              std::optional<std::uint64_t> interval_seconds);
std::expected<Unit, AppError> stop_background_sync_command(const context::CommandContext& context);

} // namespace desktop::commands::sync
