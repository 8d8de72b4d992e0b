#include "programs/remote_client/remote_client.hpp"

#include "base/endpoints/endpoints.hpp"
#include "programs/remote_client/api_answer.hpp"
#include "programs/remote_client/loopback_http.hpp"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

namespace programs::remote_client {

std::uint16_t api_port() {
  return base::endpoints::remote_api_port(kRemoteApiPort);
}

struct RemoteClient::State {
  explicit State(std::uint16_t port) : port(port), http(port) {}

  std::uint16_t port;
  LoopbackHttp http;
  std::optional<std::filesystem::path> token_file;
  mutable std::mutex token_lock;
  std::string token; // guarded by token_lock

  std::string current_token() const {
    std::scoped_lock lock(token_lock);
    return token;
  }

  // A token other than `refused` from the token file, which the application rewrites when the
  // user makes a new token; none when there is no file or it holds the same token.
  std::optional<std::string> fresh_token(const std::string& refused) {
    if (!token_file)
      return std::nullopt;
    auto read = read_token_file(*token_file);
    if (!read || *read == refused)
      return std::nullopt;
    std::scoped_lock lock(token_lock);
    token = *read;
    return std::move(*read);
  }

  std::expected<std::string, ClientError> send_once(LoopbackRequest request,
                                                    const std::string& bearer,
                                                    const std::atomic<bool>* cancel,
                                                    const SlowAnswer& on_slow) const {
    request.bearer = bearer;
    auto answer = http.send(request, cancel, on_slow);
    if (!answer)
      return std::unexpected(std::move(answer.error()));
    if (!is_brackenfold_answer(answer->status, answer->content_type, answer->body))
      return std::unexpected(NotBrackenfold{port, answer->status});
    if (auto error = answer_error(answer->status, answer->body))
      return std::unexpected(std::move(*error));
    return std::move(answer->body);
  }

  std::expected<std::string, ClientError> send(const LoopbackRequest& request,
                                               const std::atomic<bool>* cancel,
                                               const SlowAnswer& on_slow = {}) {
    const std::string bearer = current_token();
    auto answer = send_once(request, bearer, cancel, on_slow);
    if (!answer && answer.error().is<TokenRefused>()) {
      if (on_slow)
        on_slow();
      if (auto fresh = fresh_token(bearer))
        return send_once(request, *fresh, cancel, on_slow);
    }
    return answer;
  }
};

RemoteClient::RemoteClient(FoundToken token, std::uint16_t port)
    : state_(std::make_shared<State>(port)) {
  state_->token = std::move(token.value);
  state_->token_file = std::move(token.file);
}

std::uint16_t RemoteClient::port() const {
  return state_->port;
}

std::expected<std::string, ClientError> RemoteClient::commands() const {
  return state_->send(
      {.method = "GET", .path = "/v1/commands", .answer_within = kCatalogueAnswerTime}, nullptr);
}

std::expected<std::string, ClientError> RemoteClient::manifest(const SlowAnswer& on_slow) const {
  return state_->send(
      {.method = "GET", .path = "/v1/manifest", .answer_within = kCatalogueAnswerTime}, nullptr,
      on_slow);
}

std::expected<std::string, ClientError> RemoteClient::invoke(std::string_view command,
                                                             std::string_view args_json,
                                                             const std::atomic<bool>* cancel,
                                                             const SlowAnswer& on_slow) const {
  std::string body =
      R"({"command":)" + nlohmann::json(std::string(command))
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!args_json.empty()) {
    body += R"(,"args":)";
    body += args_json;
  }
  body += "}";
  return state_->send({.method = "POST", .path = "/v1/invoke", .json_body = body}, cancel, on_slow);
}

} // namespace programs::remote_client
