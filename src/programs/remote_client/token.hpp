// Finding the bearer token of the remote-control API: the one handed over on the command line,
// else the token file named there, else the variable BRACKENFOLD_REMOTE_TOKEN, else the token
// file the application keeps for its Claude Code plugin.
#pragma once

#include "programs/remote_client/client_error.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace programs::remote_client {

inline constexpr std::string_view kTokenVariable = "BRACKENFOLD_REMOTE_TOKEN";

// A token file gives its token within this long and in no more than this many bytes (the
// application's tokens are 64 characters); anything else is no token file.
inline constexpr std::chrono::seconds kTokenFileWait{3};
inline constexpr std::size_t kMaxTokenFileBytes = 4096;

// Every place a token may come from, in the order they are tried.
struct TokenSources {
  std::optional<std::string> token = {};                // --token
  std::optional<std::filesystem::path> token_file = {}; // --token-file
  std::optional<std::string> variable = {};             // BRACKENFOLD_REMOTE_TOKEN
  std::optional<std::filesystem::path> kept_file = {};  // the application's own token file
};

struct FoundToken {
  std::string value;
  // The file it was read from: read again when the API refuses the token, since the
  // application rewrites the file when the user makes a new token.
  std::optional<std::filesystem::path> file;
};

// The token file the application writes beside its database: `<home>/.brackenfold/
// remote-api-token`; none when the home folder is unknown.
std::optional<std::filesystem::path> kept_token_file();

// The sources as the command line gave them, with the variable and the kept file of this
// process's environment.
TokenSources token_sources(std::optional<std::string> token,
                           std::optional<std::filesystem::path> token_file);

// The first token found. A token file named on the command line must hold one; an absent kept
// file is passed over. Spaces and line ends around a token are not part of it. Reading a file
// takes at most kTokenFileWait.
std::expected<FoundToken, ClientError> find_token(const TokenSources& sources);

// The token in `file` once more, for a token read from a file.
std::expected<std::string, ClientError> read_token_file(const std::filesystem::path& file);

} // namespace programs::remote_client
