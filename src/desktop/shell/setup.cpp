#include "desktop/shell/setup.hpp"

#include "base/log/log.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/claude/claude_registry.hpp"
#include "desktop/claude/mcp_plugin.hpp"
#include "desktop/commands/logs/logs_window.hpp"
#include "desktop/commands/settings/autostart.hpp"
#include "desktop/cropper/cropper_window.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/events/typed_events.hpp"
#include "desktop/session/ipc/pipe_server.hpp"
#include "desktop/session/packages.hpp"
#include "desktop/session/reaper.hpp"
#include "desktop/session/session_context.hpp"
#include "desktop/settings/remote_api_control.hpp"
#include "desktop/shell/cache_reconcile.hpp"
#include "desktop/shell/deep_link_delivery.hpp"
#include "desktop/shell/startup_steps.hpp"
#include "desktop/shell/store_steps.hpp"
#include "desktop/shell/tray.hpp"
#include "desktop/window/minimize_to_tray.hpp"
#include "desktop/window/window_placement.hpp"

namespace desktop::shell {
namespace {

constexpr std::string_view kMainWindow = "main";

// A fresh install starts at login from now on; the flag only records that it was done.
void enable_autostart_on_fresh_install(const webview::AppHandle& app) {
  if (auto enabled = commands::enable_autostart(app); enabled) {
    base::log::info(kSetupTarget, "Autostart enabled (fresh install)");
  } else {
    base::log::warn(kSetupTarget, "Failed to enable autostart on fresh install: {}",
                    enabled.error());
  }
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kSetupTarget, "Failed to open DB to persist autostart flag: {}",
                    db.error().message);
    return;
  }
  if (auto stored = db::meta_set(*db, kAutostartInitializedKey, "true"); !stored)
    base::log::warn(kSetupTarget, "Failed to persist autostart_initialized flag: {}",
                    stored.error().message);
}

// The session pipe server, then the reaper, whose start-up reconciliation re-adopts the
// sessions that outlived the last run before the stale-staging sweep, which so never removes
// the staging of a session that is alive.
void start_session_services(const webview::AppHandle& app, base::runtime::Runtime& runtime,
                            SetupOutcome& outcome) {
  const std::string start_time = base::time::now_rfc3339();
  const session::SessionContext context = session::session_context(app);
  outcome.session_pipe = session::serve_session_pipe(runtime, context, start_time);
  outcome.session_reaper = session::run_session_reaper(runtime, context, [context] {
    if (context.registry)
      session::clear_stale_session_staging(*context.registry);
  });
}

} // namespace

std::expected<void, webview::StartupError>
run_setup(const webview::AppHandle& app, base::runtime::Runtime& runtime, SetupOutcome& outcome) {
  log_start_banner();
  const bool fresh = is_fresh_install();
  auto recovered = db::init_db_with_recovery();
  if (!recovered) {
    base::log::error(kSetupTarget, "Fatal: database could not be initialized or recovered: {}",
                     recovered.error().message);
    return std::unexpected(webview::StartupError{recovered.error().message});
  }
  if (*recovered)
    base::log::info(kSetupTarget, "Continuing startup on a freshly recovered database");

  if (fresh) {
    enable_autostart_on_fresh_install(app);
  } else {
    reconcile_team_cache_with_store(app, installed_package_paths());
    cleanup_legacy_library(claude::unregister_claude_marketplace);
  }
  start_exec_mode_sweep();

  if (auto tray = create_tray(app); !tray)
    return tray;

  clamp_main_window_to_min_size(app);
  window::restore_window_placement(app);
  if (app.window(kMainWindow)) {
    outcome.placement_saver = std::make_shared<window::PlacementSaver>(
        runtime, [app] { window::save_window_placement_now(app); });
    window::install_placement_saving(app, outcome.placement_saver);
    window::install_close_to_tray(app);
  }
  install_logs_close_hides(app);
  cropper::install_cropper_window(app);
  install_deep_link_handling(app);
  start_session_services(app, runtime, outcome);
  // The remote-control API reads `remote_api_enabled` itself; the plugin's outcome is not examined.
  settings::start_remote_api(app);
  claude::sync_claude_mcp_plugin();
  return {};
}

webview::SetupHook make_setup_hook(std::shared_ptr<const bindings::BindingsBuilder> bindings,
                                   std::shared_ptr<base::runtime::Runtime> runtime,
                                   std::shared_ptr<SetupOutcome> outcome) {
  return
      [bindings = std::move(bindings), runtime = std::move(runtime), outcome = std::move(outcome)](
          const webview::AppHandle& app) mutable -> std::expected<void, webview::StartupError> {
        events::mount_event_registry(app, bindings->event_payloads());
        auto result = run_setup(app, *runtime, *outcome);
        bindings.reset();
        return result;
      };
}

} // namespace desktop::shell
