// The client both programs shipped beside the application (the MCP server and the command-line
// client) speak to its remote-control API with: on 127.0.0.1 only, at the API's port, with the
// bearer token found by token.hpp. Answers are the API's JSON text; failures are ClientErrors.
// Calls may run at once from several threads, and a command has no time limit of its own: a
// long `run_hython` takes as long as it takes. The command list and the manifest, which the
// application answers at once, have one.
#pragma once

#include "programs/remote_client/client_error.hpp"
#include "programs/remote_client/loopback_http.hpp"
#include "programs/remote_client/token.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace programs::remote_client {

// The port the application serves its API on when nothing moves it.
inline constexpr std::uint16_t kRemoteApiPort = 18925;

// How long the command list and the manifest may take: the application answers them at once,
// so a peer that has said nothing by then never will.
inline constexpr std::chrono::milliseconds kCatalogueAnswerTime{10'000};

// The API's port in effect (test builds let BF_REMOTE_API_PORT choose another).
std::uint16_t api_port();

class RemoteClient {
public:
  explicit RemoteClient(FoundToken token, std::uint16_t port = api_port());

  std::uint16_t port() const;

  // GET /v1/commands: {"commands": [names...]}.
  std::expected<std::string, ClientError> commands() const;
  // GET /v1/manifest: {"commands": [{"name", "description", "input_schema"}...]}.
  std::expected<std::string, ClientError> manifest(const SlowAnswer& on_slow = {}) const;
  // POST /v1/invoke with {"command": command, "args": args}: the command's JSON result.
  // `args_json` is one JSON value as text, or empty to send no arguments. Setting `*cancel`
  // from another thread gives up on the answer (the command itself runs on in the program).
  std::expected<std::string, ClientError> invoke(std::string_view command,
                                                 std::string_view args_json,
                                                 const std::atomic<bool>* cancel = nullptr,
                                                 const SlowAnswer& on_slow = {}) const;

  struct State;

private:
  std::shared_ptr<State> state_;
};

} // namespace programs::remote_client
