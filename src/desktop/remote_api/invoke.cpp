#include "desktop/remote_api/invoke.hpp"

#include <exception>

#include <fmt/format.h>

#include "base/codec/codec.hpp"
#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "desktop/remote_api/guard.hpp"
#include "desktop/remote_api/remote_commands.hpp"
#include "desktop/remote_api/responses.hpp"

namespace desktop::remote_api {

const base::codec::RecordDesc& describe(base::codec::Tag<InvokeBody>) {
  using R = InvokeBody;
  using base::codec::field;
  static const base::codec::RecordDesc desc = base::codec::record<R>(
      "InvokeBody", {field<&R::command>("command"), field<&R::args>("args").defaulted()},
      "brackenfold_desktop_lib::remote_api::server");
  return desc;
}

namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::remote_api::server";

Answer plain_text(unsigned status, std::string text) {
  return Answer{status, std::string(kPlainTextType), std::move(text)};
}

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  return std::string_view("!#$&-^_.+").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  if (text.empty())
    return false;
  for (char c : text) {
    if (!is_token_char(c))
      return false;
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

} // namespace

bool is_json_content_type(std::optional<std::string_view> content_type) {
  if (!content_type || !is_visible_ascii(*content_type))
    return false;
  std::string_view essence = content_type->substr(0, content_type->find(';'));
  while (!essence.empty() && (essence.back() == ' ' || essence.back() == '\t'))
    essence.remove_suffix(1);
  const auto slash = essence.find('/');
  if (slash == std::string_view::npos)
    return false;
  const std::string type = lower(essence.substr(0, slash));
  const std::string subtype = lower(essence.substr(slash + 1));
  if (!is_token(type) || !is_token(subtype) || type != "application")
    return false;
  return subtype == "json" || (subtype.size() > 5 && subtype.ends_with("+json"));
}

Answer unsupported_media_type() {
  return plain_text(415, "Expected request with `Content-Type: application/json`");
}

Answer body_too_large() {
  return plain_text(413, "Failed to buffer the request body: length limit exceeded");
}

Answer body_read_failed(std::string_view reason) {
  return plain_text(400, fmt::format("Failed to buffer the request body: {}", reason));
}

std::expected<InvokeBody, Answer> parse_invoke_body(std::string_view body) {
  auto invoke = base::codec::read_json<InvokeBody>(body);
  if (invoke)
    return std::move(*invoke);
  // Only a body that is well-formed JSON can fail as the wrong shape.
  if (auto syntax = base::codec::read_json<nlohmann::json>(body); !syntax) {
    return std::unexpected(
        plain_text(400, fmt::format("Failed to parse the request body as JSON: {}",
                                    syntax.error().message())));
  }
  // A value of the wrong kind under `command` is named by where it stands: its key, or its
  // position in the array form.
  std::string reason = invoke.error().message();
  if (reason.find(", expected a string") != std::string::npos) {
    const auto first = body.find_first_not_of(" \t\r\n");
    reason.insert(0, first != std::string_view::npos && body[first] == '[' ? "[0]: " : "command: ");
  }
  return std::unexpected(plain_text(
      422, fmt::format("Failed to deserialize the JSON body into the target type: {}", reason)));
}

std::expected<nlohmann::json, AppError>
dispatch_command(const webview::AppHandle& app, std::string_view name, nlohmann::json args) {
  base::log::info(kTarget, "Remote API: invoke '{}'", name);
  const RemoteCommand* command = find_remote_command(name);
  if (command == nullptr) {
    return std::unexpected(AppError{
        ErrorCode::ValidationError,
        fmt::format("unknown or unsupported command '{}' (GET /v1/commands lists supported names)",
                    name)});
  }
  return run_remote_command(*command, app, std::move(args));
}

std::expected<nlohmann::json, AppError> run_remote_command(const RemoteCommand& command,
                                                           const webview::AppHandle& app,
                                                           nlohmann::json args) {
  // A handler answers its failures itself; what escapes it anyway must not end the program.
  std::string what;
  try {
    return command.handler(app, std::move(args));
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  base::log::error(kTarget, "Remote API: '{}' failed unexpectedly: {}", command.name, what);
  return std::unexpected(
      AppError{ErrorCode::InternalError,
               fmt::format("Command {} failed unexpectedly: {}", command.name, what)});
}

std::expected<InvokeBody, Answer> read_invoke(std::optional<std::string_view> content_type,
                                              std::string_view body) {
  if (!is_json_content_type(content_type))
    return std::unexpected(unsupported_media_type());
  if (body.size() > kBodyLimit)
    return std::unexpected(body_too_large());
  return parse_invoke_body(body);
}

Answer answer_invoke(const webview::AppHandle& app, InvokeBody invoke) {
  auto result = dispatch_command(app, invoke.command, std::move(invoke.args));
  if (!result)
    return app_error_into_response(result.error());
  return json_answer(*result);
}

Answer handle_invoke(const webview::AppHandle& app, std::optional<std::string_view> content_type,
                     std::string_view body) {
  auto invoke = read_invoke(content_type, body);
  if (!invoke)
    return std::move(invoke.error());
  return answer_invoke(app, std::move(*invoke));
}

} // namespace desktop::remote_api
