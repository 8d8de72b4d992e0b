// The running program as one run of the client reaches it: the remote API's client with the
// token found where the API's own refusal says to put it, and what to tell the person when a
// request fails, with the exit status that goes with it.
#pragma once

#include "programs/cli/exit_status.hpp"
#include "programs/cli/token_options.hpp"
#include "programs/remote_client/remote_client.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace programs::cli {

// What a failed request means for the person and for the run.
struct Failure {
  ExitStatus status;
  // For standard error, ending in a line end.
  std::string text;
};

class ProgramConnection {
public:
  explicit ProgramConnection(const TokenOptions& options);

  using Answer = std::expected<std::string, remote_client::ClientError>;
  Answer manifest() const;
  Answer commands() const;
  Answer invoke(std::string_view command, const std::string& args_json) const;

  // `command` names the command whose own failure an API error is, if any.
  Failure describe(const remote_client::ClientError& error, std::string_view command = {}) const;

private:
  remote_client::ClientError without_token() const;

  remote_client::TokenSources sources_;
  std::optional<remote_client::RemoteClient> client_;
  std::optional<remote_client::ClientError> failure_;
  // Where the token in use came from, for the message when the program refuses it.
  std::string origin_;
};

} // namespace programs::cli
