#include "programs/cli/token_options.hpp"

#include <CLI/CLI.hpp>

#include <vector>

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

std::string parse_error_text(const CLI::ParseError& error, const CLI::App& app) {
  if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr)
    return error.what();
  // CLI11 names the extra words from last to first, and as they were, token values included.
  const std::vector<std::string> extras = app.remaining();
  std::string text = extras.size() > 1 ? "The following arguments were not expected:"
                                       : "The following argument was not expected:";
  bool token_next = false;
  for (const std::string& word : extras) {
    if (token_next)
      text += " <token>";
    else if (word.starts_with("--token="))
      text += " --token=<token>";
    else
      text += " " + word;
    token_next = word == "--token";
  }
  return text;
}

} // namespace programs::cli
