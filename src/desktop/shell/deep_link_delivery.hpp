// How the application's links reach it: as the argument of a later start of the program
// (handed over by the single-instance plugin), as a notification of the deep-link plugin while
// the program runs, and as the link the program itself was started with, replayed at start-up.
// Every delivery ends in the one handler of deep_link.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webview {
class AppHandle;
}

namespace desktop::shell {

// At least the 14 bytes "brackenfold://", compared byte for byte before any parsing.
bool has_deep_link_prefix(std::string_view text);

// The first application link in a notification payload: a JSON array of strings, or a single
// JSON string. None when the payload is neither or holds no such link.
std::optional<std::string> first_deep_link_in_payload(std::string_view payload_json);

// The single-instance plugin's callback in the running instance: notes whether the later start
// carried a link the deep-link plugin can forward (only as the sole argument), then brings the
// main window to the front. The working folder is not used.
void on_second_instance(const webview::AppHandle& app, const std::vector<std::string>& argv,
                        const std::string& cwd);

// The start-up's deep-link step: listens to the deep-link plugin's notifications, then replays
// the link the program was started with. The plugin must be installed.
void install_deep_link_handling(const webview::AppHandle& app);

// A notification of the deep-link plugin (its URL list as JSON text): the first link of the
// application goes to the handler; anything else is ignored silently.
void on_deep_link_event(const webview::AppHandle& app, std::string_view payload_json);

// One link to the handler: a sign-in callback's code and state start the token exchange as a
// task; its error is reported to the front-end as "o-auth-error".
void handle_app_deep_link(const webview::AppHandle& app, std::string_view url);

// The token-exchange task: completes the sign-in, rebuilds the tray menu and reports the
// outcome ("auth-success-event" or "o-auth-error").
void finish_deep_link_login(const webview::AppHandle& app, std::string code, std::string state);

} // namespace desktop::shell
