#include "desktop/commands/sync/sync_commands.hpp"

#include "desktop/api/path_segment.hpp"
#include "desktop/context/api_command.hpp"
#include "desktop/events/events.hpp"
#include "desktop/teams/sync/background_pass.hpp"
#include "desktop/teams/sync/shared_project_sync.hpp"
#include "desktop/teams/sync/sync_manager.hpp"
#include "webview/app/app.hpp"

namespace desktop::commands::sync {

desktop::teams::sync::SyncEventSink app_event_sink(const webview::AppHandle& app) {
  return desktop::teams::sync::SyncEventSink{
      [app](const desktop::teams::sync::SharedProjectUpdatedEvent& event) {
        events::emit_event(app, event);
      },
      [app](const desktop::teams::sync::PackageSyncProgressEvent& event) {
        events::emit_event(app, event);
      },
  };
}

std::expected<desktop::teams::sync::SyncResult, AppError>
sync_shared_projects_command(const context::CommandContext& context, std::string org_slug) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return desktop::teams::sync::sync_shared_projects(api, org_slug);
  });
}

std::expected<Unit, AppError>
start_background_sync_command(const context::CommandContext& context, std::string org_slug,
                              std::optional<std::uint64_t> interval_seconds) {
  if (auto segment = api::path_segment(org_slug, "Organization slug"); !segment)
    return std::unexpected(std::move(segment.error()));
  auto manager = context::managed_state<desktop::teams::sync::SyncManager>(context);
  if (!manager)
    return std::unexpected(std::move(manager.error()));
  (*manager)->start(std::move(org_slug),
                    interval_seconds.value_or(desktop::teams::sync::kDefaultIntervalSeconds),
                    app_event_sink(*context.app));
  return Unit{};
}

std::expected<Unit, AppError> stop_background_sync_command(const context::CommandContext& context) {
  auto manager = context::managed_state<desktop::teams::sync::SyncManager>(context);
  if (!manager)
    return std::unexpected(std::move(manager.error()));
  (*manager)->stop();
  return Unit{};
}

} // namespace desktop::commands::sync
