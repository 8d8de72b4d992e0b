#include "programs/cli/token_options.hpp"

#include <CLI/CLI.hpp>

namespace programs::cli {

void TokenOptions::take_over(const TokenOptions& later) {
  if (later.token)
    token = later.token;
  if (later.token_file)
    token_file = later.token_file;
}

void add_token_options(CLI::App& app, TokenOptions& options) {
  app.add_option("--token", options.token, "the Remote Control API token");
  app.add_option("--token-file", options.token_file, "a file that holds the token");
}

} // namespace programs::cli
