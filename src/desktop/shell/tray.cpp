#include "desktop/shell/tray.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "desktop/auth/tray_refresh.hpp"
#include "desktop/bindings/dispatch.hpp"
#include "desktop/bindings/shell_event_types.hpp"
#include "desktop/context/identity.hpp"
#include "desktop/events/emit.hpp"
#include "desktop/shell/main_window.hpp"
#include "desktop/shell/tray_icon_png.hpp"
#include "desktop/tray/tray_state.hpp"
#include "webview/app/app.hpp"
#include "webview/bridge/reply.hpp"
#include "webview/image/image.hpp"
#include "webview/plugins/opener/opener_plugin.hpp"
#include "webview/tray/tray_icon.hpp"

namespace desktop::shell {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::tray";
constexpr std::string_view kTooltip = "Brackenfold Desktop";

void open_url(const webview::AppHandle& app, const std::string& url, std::string_view failure) {
  auto* opener = app.plugin<webview::OpenerPlugin>();
  if (!opener) {
    base::log::error(kTarget, "{}: the URL opener is not installed", failure);
    return;
  }
  if (auto opened = opener->open_url(url); !opened)
    base::log::error(kTarget, "{}: {}", failure, opened.error().message());
}

} // namespace

std::expected<void, webview::StartupError> create_tray(const webview::AppHandle& app) {
  auto menu = tray::menu_entries(tray::build_tray_menu(tray::signed_in_user_id()));
  auto icon = webview::Image::decode(tray_icon_png());
  if (!icon)
    return std::unexpected(
        webview::StartupError{"Failed to decode tray icon: " + icon.error().message()});
  webview::TrayIconState state;
  state.icon = std::make_shared<const webview::Image>(std::move(*icon));
  state.tooltip = std::string(kTooltip);
  state.menu = std::move(menu);
  auto tray = app.trays().create(std::move(state));
  if (!tray)
    return std::unexpected(
        webview::StartupError{"Failed to build tray icon: " + tray.error().message()});
  (*tray)->on_menu_event([app](const std::string& id) { handle_tray_menu_event(app, id); });
  const tray::TrayState tray_state{*tray};
  app.manage(tray_state);
  // Sign-in and sign-out rebuild the menu through this. It holds the icon rather than the
  // application's handle: kept in managed state, a handle would keep the application alive.
  app.manage(auth::TrayRefresh{[tray_state] { return tray::rebuild_tray_menu(tray_state); }});
  return {};
}

void handle_tray_menu_event(const webview::AppHandle& app, const std::string& id) {
  if (id.starts_with(tray::kLaunchProjectPrefix)) {
    std::string project_id = id.substr(tray::kLaunchProjectPrefix.size());
    app.executor().spawn(
        [app, project_id = std::move(project_id)] { launch_from_tray(app, project_id); });
    return;
  }
  if (id == "show" || id == "about") {
    bring_to_front(app);
  } else if (id == "docs") {
    open_url(app, std::string(context::kDocsSiteUrl), "Failed to open docs URL");
  } else if (id == "changelog") {
    open_url(app, fmt::format("{}/changelog", context::kDocsSiteUrl),
             "Failed to open changelog URL");
  } else if (id == "check_updates") {
    (void)events::emit_typed_event(app, CheckForUpdatesEvent{});
  } else if (id == "restart") {
    base::log::info(kTarget, "Tray restart requested");
    // The front-end restarts by itself so that a staged update is installed first.
    if (auto sent = events::emit_typed_event(app, RestartRequestedEvent{}); !sent) {
      base::log::warn(kTarget, "Restart event emit failed ({}); restarting directly",
                      sent.error().message());
      app.restart();
    }
  } else if (id == "quit") {
    app.exit(0);
  } else {
    base::log::debug(kTarget, "Unhandled tray menu event: {}", id);
  }
}

void launch_from_tray(const webview::AppHandle& app, const std::string& project_id) {
  // The same road as the front-end's launch command.
  const nlohmann::json args{
      {"projectId", project_id}, {"useDevOverrides", true}, {"profiler", nullptr}};
  std::optional<std::string> failure;
  webview::Reply reply(
      [&failure](bool ok, std::string json) {
        if (ok)
          return;
        auto error = base::codec::read_json<AppError>(json);
        failure = error ? error->message : json;
      },
      "launch_project");
  const context::CommandContext context{&app};
  if (!bindings::dispatch_command(context, "launch_project", args.dump(), reply))
    failure = "Launching projects is not available in this build";
  if (failure)
    base::log::error(kTarget, "Tray launch project {}: {}", project_id, *failure);
}

} // namespace desktop::shell
