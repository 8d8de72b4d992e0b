#include "desktop/shell/deep_link_delivery.hpp"

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/auth/credentials.hpp"
#include "desktop/auth/oauth_state.hpp"
#include "desktop/auth/sign_in.hpp"
#include "desktop/bindings/shell_event_types.hpp"
#include "desktop/events/emit.hpp"
#include "desktop/shell/deep_link.hpp"
#include "desktop/shell/main_window.hpp"
#include "desktop/tray/tray_state.hpp"
#include "webview/app/app.hpp"
#include "webview/plugins/deep_link/deep_link_plugin.hpp"

namespace desktop::shell {
namespace {

constexpr std::string_view kRootTarget = "brackenfold_desktop_lib";
constexpr std::string_view kTarget = "brackenfold_desktop_lib::deep_link";
constexpr std::string_view kDeepLinkPrefix = "brackenfold://";

} // namespace

bool has_deep_link_prefix(std::string_view text) {
  return text.starts_with(kDeepLinkPrefix);
}

std::optional<std::string> first_deep_link_in_payload(std::string_view payload_json) {
  std::vector<std::string> urls;
  if (auto list = base::codec::read_json<std::vector<std::string>>(payload_json)) {
    urls = std::move(*list);
  } else if (auto single = base::codec::read_json<std::string>(payload_json)) {
    urls.push_back(std::move(*single));
  } else {
    return std::nullopt;
  }
  for (std::string& url : urls) {
    if (has_deep_link_prefix(url))
      return std::move(url);
  }
  return std::nullopt;
}

void on_second_instance(const webview::AppHandle& app, const std::vector<std::string>& argv,
                        const std::string&) {
  for (const std::string& arg : argv) {
    if (!has_deep_link_prefix(arg))
      continue;
    if (argv.size() == 2) {
      base::log::info(kRootTarget,
                      "Second instance carried a deep link — forwarded to the handler");
    } else {
      base::log::warn(
          kRootTarget,
          "Second instance carried a deep link but argv has {} entries (expected 2). The "
          "deep-link plugin only forwards a URL that is the sole argument, so this callback was "
          "dropped and sign-in will not complete. Check the Exec= line of the desktop entry that "
          "handles x-scheme-handler/brackenfold — it should end in `%u` and pass no other "
          "arguments.",
          argv.size());
    }
    break;
  }
  base::log::info(kRootTarget, "Second instance launched — focusing existing window");
  bring_to_front(app);
}

void install_deep_link_handling(const webview::AppHandle& app) {
  auto* plugin = app.plugin<webview::DeepLinkPlugin>();
  if (!plugin)
    base::panic("the deep-link plugin is not installed");
  plugin->on_open_url([app](const std::string& payload) { on_deep_link_event(app, payload); });
  const auto links = plugin->current();
  if (!links)
    return;
  for (const std::string& url : *links) {
    if (!has_deep_link_prefix(url))
      continue;
    base::log::info(kTarget, "App was launched via a deep link; replaying it");
    handle_app_deep_link(app, url);
  }
}

void on_deep_link_event(const webview::AppHandle& app, std::string_view payload_json) {
  auto url = first_deep_link_in_payload(payload_json);
  if (!url)
    return;
  base::log::info(kTarget, "Deep link delivered to the running app");
  handle_app_deep_link(app, *url);
}

void handle_app_deep_link(const webview::AppHandle& app, std::string_view url) {
  DeepLinkHooks hooks;
  hooks.complete_sign_in = [app](std::string code, std::string state) {
    app.executor().spawn([app, code = std::move(code), state = std::move(state)]() mutable {
      finish_deep_link_login(app, std::move(code), std::move(state));
    });
  };
  hooks.sign_in_failed = [app](const auth::OAuthError& error) {
    (void)auth::emit_oauth_error(app, error);
  };
  handle_deep_link(url, hooks);
}

void finish_deep_link_login(const webview::AppHandle& app, std::string code, std::string state) {
  auto& api = app.state<api::ApiClient>();
  auto& oauth_state = app.state<auth::OAuthState>();
  auth::SignInHooks hooks;
  hooks.rebuild_tray = [app] { return tray::rebuild_tray_menu(app); };
  hooks.signed_in = [app] { (void)events::emit_typed_event(app, AuthSuccessEvent{}); };
  hooks.failed = [app](const auth::OAuthError& error) { (void)auth::emit_oauth_error(app, error); };
  auth::oauth_callback_task(api, oauth_state, std::move(code), std::move(state), hooks);
}

} // namespace desktop::shell
