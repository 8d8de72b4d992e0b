// The client's own options for the token, which stand anywhere on the command line: before
// the command and among its arguments alike.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
class ParseError;
} // namespace CLI

namespace programs::cli {

struct TokenOptions {
  // --token TOKEN
  std::optional<std::string> token;
  // --token-file FILE
  std::optional<std::string> token_file;

  // What was given later on the line wins over what was given before it.
  void take_over(const TokenOptions& later);
};

// Adds --token and --token-file to `app`, writing into `options`.
void add_token_options(CLI::App& app, TokenOptions& options);

// What the parse of `app` found wrong, for the person: words it did not expect are named in the
// order typed, and a token among them (after --token, or in --token=) is not shown.
std::string parse_error_text(const CLI::ParseError& error, const CLI::App& app);

} // namespace programs::cli
