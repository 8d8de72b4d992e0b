#include "programs/cli/program_connection.hpp"

#include "base/text/utf8.hpp"
#include "programs/cli/help_text.hpp"
#include "programs/cli/result_output.hpp"

#include <fmt/format.h>

namespace programs::cli {
namespace {

namespace rc = programs::remote_client;

std::string token_origin(const rc::TokenSources& sources, const rc::FoundToken& found) {
  if (found.file)
    return "the file " + base::text::path_to_utf8_lossy(*found.file);
  if (sources.token)
    return "--token";
  return std::string(rc::kTokenVariable);
}

std::string no_token_text(const rc::TokenMissing& missing) {
  const std::string kept =
      missing.kept_file
          ? base::text::path_to_utf8_lossy(*missing.kept_file)
          : std::string("~/.brackenfold/remote-api-token (the home folder is unknown)");
  return fmt::format(
      "{0}: no Remote Control API token.\n"
      "Brackenfold writes it to {2}\n"
      "whenever its Remote Control API starts, signed in or not, and that file is missing:\n"
      "start Brackenfold (or switch its Remote Control API off and on), and {0} finds it.\n"
      "Signed in, Settings → General → \"Remote Control API\" → \"Copy token\" shows it too;\n"
      "give it to {0} in one of these ways:\n"
      "  --token-file FILE               a file that holds the token\n"
      "  {1}=TOKEN  in the environment\n"
      "  --token TOKEN                   on the command line (others on this machine can see "
      "it)\n",
      kClientName, rc::kTokenVariable, kept);
}

// What answers on the API's port, or fails to, is not Brackenfold's API.
bool holds_no_brackenfold(const rc::ClientError& error) {
  return error.is<rc::NotRunning>() || error.is<rc::NotBrackenfold>() || error.is<rc::NoAnswer>() ||
         error.is<rc::NotAccepted>();
}

} // namespace

ProgramConnection::ProgramConnection(const TokenOptions& options)
    : sources_(rc::token_sources(options.token,
                                 options.token_file
                                     ? std::optional<std::filesystem::path>(*options.token_file)
                                     : std::nullopt)) {
  auto found = rc::find_token(sources_);
  if (!found) {
    failure_ = std::move(found.error());
    return;
  }
  origin_ = token_origin(sources_, *found);
  client_.emplace(std::move(*found));
}

ProgramConnection::Answer ProgramConnection::manifest() const {
  if (!client_)
    return std::unexpected(without_token());
  return client_->manifest();
}

ProgramConnection::Answer ProgramConnection::commands() const {
  if (!client_)
    return std::unexpected(without_token());
  return client_->commands();
}

ProgramConnection::Answer ProgramConnection::invoke(std::string_view command,
                                                    const std::string& args_json) const {
  if (!client_)
    return std::unexpected(without_token());
  return client_->invoke(command, args_json);
}

// Whatever keeps Brackenfold from being reached comes first, since no token helps with that: a
// program that does not run, or another one on its port. The API refuses a request without a
// token, so asking costs nothing.
rc::ClientError ProgramConnection::without_token() const {
  if (failure_->is<rc::TokenMissing>()) {
    auto asked = rc::RemoteClient(rc::FoundToken{}).commands();
    if (!asked && holds_no_brackenfold(asked.error()))
      return asked.error();
  }
  return *failure_;
}

Failure ProgramConnection::describe(const rc::ClientError& error, std::string_view command) const {
  if (const auto* api = error.get_if<rc::ApiError>()) {
    if (!command.empty() && !api->code.empty())
      return {ExitStatus::CommandFailed, failure_text(command, api->body)};
    return {ExitStatus::CommandFailed,
            fmt::format("Brackenfold refused the request ({}): {}\n", api->status, api->message())};
  }
  if (error.is<rc::NotRunning>()) {
    return {ExitStatus::NotRunning,
            error.message() + "\nIf it is running, switch its Remote Control API on in Settings → "
                              "General → \"Remote Control API\".\n"};
  }
  if (holds_no_brackenfold(error))
    return {ExitStatus::NotRunning, error.message() + "\n"};
  if (error.is<rc::TokenRefused>()) {
    return {ExitStatus::TokenRefused,
            fmt::format("Brackenfold refused the token from {}.\n{}\n", origin_, error.message())};
  }
  if (const auto* missing = error.get_if<rc::TokenMissing>())
    return {ExitStatus::TokenRefused, no_token_text(*missing)};
  if (error.is<rc::TokenFileUnreadable>())
    return {ExitStatus::TokenRefused, error.message() + "\n"};
  return {ExitStatus::CommandFailed, error.message() + "\n"};
}

} // namespace programs::cli
