// POST /v1/invoke: the body names a remote command and its arguments; the command runs to its
// end inside the request and its JSON result (or its AppError) is the answer.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/records/app_error.hpp"
#include "desktop/remote_api/answer.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::remote_api {

inline constexpr std::size_t kBodyLimit = 4 * 1024 * 1024;

struct InvokeBody {
  std::string command;
  nlohmann::json args; // null when not given
};

// "application/json" with or without parameters, or any application type whose subtype ends
// in "+json"; visible ASCII and tabs only.
bool is_json_content_type(std::optional<std::string_view> content_type);

// The plain-text answers that come before any command is looked up.
Answer unsupported_media_type();
Answer body_too_large();
Answer body_read_failed(std::string_view reason);

// One JSON value that is an InvokeBody (an object, or an array read by position); otherwise
// the 400 (not JSON) or 422 (not an InvokeBody) plain-text answer.
std::expected<InvokeBody, Answer> parse_invoke_body(std::string_view body);

// Logs the name, finds the command and runs its handler on this thread.
std::expected<nlohmann::json, AppError>
dispatch_command(const webview::AppHandle& app, std::string_view name, nlohmann::json args);

// The checks before any command is looked up: the content type, the body's size and its
// shape; the invoke body, or the plain-text answer that refuses it.
std::expected<InvokeBody, Answer> read_invoke(std::optional<std::string_view> content_type,
                                              std::string_view body);

// Runs the command the body names on this thread: its result or its error as the answer.
Answer answer_invoke(const webview::AppHandle& app, InvokeBody invoke);

struct RemoteCommand;

// Runs the handler of `command`; an exception escaping it is logged and answered as an
// internal_error.
std::expected<nlohmann::json, AppError> run_remote_command(const RemoteCommand& command,
                                                           const webview::AppHandle& app,
                                                           nlohmann::json args);

// The whole endpoint once the guard passed and the body is read: the answer to send.
Answer handle_invoke(const webview::AppHandle& app, std::optional<std::string_view> content_type,
                     std::string_view body);

} // namespace desktop::remote_api
