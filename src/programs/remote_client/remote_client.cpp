#include "programs/remote_client/remote_client.hpp"

#include "base/endpoints/endpoints.hpp"
#include "base/http/client.hpp"
#include "programs/remote_client/api_answer.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

namespace programs::remote_client {

std::uint16_t api_port() {
  return base::endpoints::remote_api_port(kRemoteApiPort);
}

struct RemoteClient::State {
  std::uint16_t port;
  base::http::Client http;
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

  std::expected<std::string, ClientError> send_once(const base::http::Request& prototype,
                                                    const std::string& bearer,
                                                    const std::atomic<bool>* cancel) const {
    if (cancel != nullptr && cancel->load())
      return std::unexpected(Cancelled{});
    base::http::Request request = prototype;
    request.headers.emplace_back("Authorization", "Bearer " + bearer, /*sensitive=*/true);
    auto response = http.send(request, cancel);
    if (!response) {
      const auto& error = response.error();
      if (const auto* failed = error.get_if<base::http::TransferFailed>();
          failed && failed->connect_failed)
        return std::unexpected(NotRunning{port});
      if (error.is<base::http::Cancelled>())
        return std::unexpected(Cancelled{});
      // The URL is plain http on loopback: refused as a URL, it is the answer that was not
      // HTTP (the transfer library takes a peer's bytes for the ancient HTTP/0.9).
      if (error.is<base::http::UnsupportedUrl>())
        return std::unexpected(NotBrackenfold{port, 0});
      return std::unexpected(TransportFailed{port, error.message()});
    }
    if (!is_brackenfold_answer(response->status, response->header("content-type").value_or("")))
      return std::unexpected(NotBrackenfold{port, response->status});
    if (auto error = answer_error(response->status, response->body))
      return std::unexpected(std::move(*error));
    return std::move(response->body);
  }

  std::expected<std::string, ClientError> send(base::http::Request request,
                                               const std::atomic<bool>* cancel) {
    const std::string bearer = current_token();
    auto answer = send_once(request, bearer, cancel);
    if (!answer && answer.error().is<TokenRefused>()) {
      if (auto fresh = fresh_token(bearer))
        return send_once(request, *fresh, cancel);
    }
    return answer;
  }

  base::http::Request request(std::string method, std::string_view path) const {
    base::http::Request request;
    request.method = std::move(method);
    request.url = fmt::format("http://127.0.0.1:{}{}", port, path);
    return request;
  }
};

namespace {

base::http::ClientOptions loopback_options() {
  base::http::ClientOptions options;
  // Loopback answers at once or not at all; a command's answer may take as long as it needs.
  options.connect_timeout = std::chrono::milliseconds(10'000);
  options.timeout = std::chrono::milliseconds(0);
  options.max_redirects = 0;
  options.accept_compressed = false;
  options.user_agent = "brackenfold-desktop-client";
  return options;
}

} // namespace

RemoteClient::RemoteClient(FoundToken token, std::uint16_t port)
    : state_(std::make_shared<State>()) {
  state_->port = port;
  state_->http = base::http::Client(loopback_options());
  state_->token = std::move(token.value);
  state_->token_file = std::move(token.file);
}

std::uint16_t RemoteClient::port() const {
  return state_->port;
}

std::expected<std::string, ClientError> RemoteClient::commands() const {
  return state_->send(state_->request("GET", "/v1/commands"), nullptr);
}

std::expected<std::string, ClientError> RemoteClient::manifest() const {
  return state_->send(state_->request("GET", "/v1/manifest"), nullptr);
}

std::expected<std::string, ClientError>
RemoteClient::invoke(std::string_view command, std::string_view args_json,
                     const std::atomic<bool>* cancel) const {
  base::http::Request request = state_->request("POST", "/v1/invoke");
  request.headers.emplace_back("Content-Type", "application/json");
  request.body =
      R"({"command":)" + nlohmann::json(std::string(command))
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!args_json.empty()) {
    request.body += R"(,"args":)";
    request.body += args_json;
  }
  request.body += "}";
  return state_->send(std::move(request), cancel);
}

} // namespace programs::remote_client
