#include "programs/cli/client_run.hpp"

#include "base/text/utf8.hpp"
#include "platform/terminal.hpp"
#include "programs/cli/command_line.hpp"
#include "programs/cli/completion.hpp"
#include "programs/cli/exit_status.hpp"
#include "programs/cli/help_text.hpp"
#include "programs/cli/result_output.hpp"
#include "programs/remote_client/remote_client.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>

namespace programs::cli {
namespace {

namespace rc = programs::remote_client;
using Json = nlohmann::json;

void write_out(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void write_err(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::vector<std::string> reversed(const std::vector<std::string>& words) {
  return {words.rbegin(), words.rend()};
}

ExitStatus usage_error(std::string_view what, std::string_view usage, std::string_view hint) {
  while (usage.ends_with('\n'))
    usage.remove_suffix(1);
  write_err(fmt::format("{}: {}\n{}\n{}\n", kClientName, what, usage, hint));
  return ExitStatus::Usage;
}

std::string general_usage() {
  return fmt::format("Usage: {} <command> [--name value ...] | help <command> | completion bash",
                     kClientName);
}

std::string general_hint() {
  return fmt::format("Run \"{} --help\" for the commands and the options.", kClientName);
}

// Where the token in use came from, for the message when the program refuses it.
std::string token_origin(const rc::TokenSources& sources, const rc::FoundToken& found) {
  if (found.file)
    return "the file " + base::text::path_to_utf8_lossy(*found.file);
  if (sources.token)
    return "--token";
  return std::string(rc::kTokenVariable);
}

// The words before the command and among its arguments, read for the token options alone.
TokenOptions token_options_among(const std::vector<std::string>& words) {
  TokenOptions options;
  CLI::App app;
  app.set_help_flag();
  app.allow_extras();
  add_token_options(app, options);
  try {
    auto backwards = reversed(words);
    app.parse(backwards);
  } catch (const CLI::ParseError&) {
    // The command's own parse says what is wrong with the words.
  }
  return options;
}

// The running program as this run reaches it: the client with the token found, or why it
// cannot be reached.
class Connection {
public:
  explicit Connection(const TokenOptions& options)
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

  std::expected<std::string, rc::ClientError> manifest() const {
    if (!client_)
      return std::unexpected(without_token());
    return client_->manifest();
  }
  std::expected<std::string, rc::ClientError> commands() const {
    if (!client_)
      return std::unexpected(without_token());
    return client_->commands();
  }
  std::expected<std::string, rc::ClientError> invoke(std::string_view command,
                                                     const std::string& args) const {
    if (!client_)
      return std::unexpected(without_token());
    return client_->invoke(command, args);
  }

  // Says what went wrong and gives the run's exit status. `command` names the command whose
  // own failure it is, if any.
  ExitStatus report(const rc::ClientError& error, std::string_view command = {}) const {
    if (const auto* api = error.get_if<rc::ApiError>()) {
      if (!command.empty() && !api->code.empty()) {
        write_err(failure_text(command, api->body));
        return ExitStatus::CommandFailed;
      }
      write_err(
          fmt::format("Brackenfold refused the request ({}): {}\n", api->status, api->message()));
      return ExitStatus::CommandFailed;
    }
    if (error.is<rc::NotRunning>()) {
      write_err(error.message() + "\nIf it is running, switch its Remote Control API on in "
                                  "Settings → General → \"Remote Control API\".\n");
      return ExitStatus::NotRunning;
    }
    if (error.is<rc::TokenRefused>()) {
      write_err(
          fmt::format("Brackenfold refused the token from {}.\n{}\n", origin_, error.message()));
      return ExitStatus::TokenRefused;
    }
    if (error.is<rc::TokenMissing>()) {
      write_err(fmt::format(
          "{0}: no Remote Control API token.\n"
          "Copy it in Brackenfold: Settings → General → \"Remote Control API\" → \"Copy token\",\n"
          "then give it to {0} in one of these ways:\n"
          "  --token-file FILE               a file that holds the token\n"
          "  {1}=TOKEN  in the environment\n"
          "  --token TOKEN                   on the command line (others on this machine can "
          "see it)\n",
          kClientName, rc::kTokenVariable));
      return ExitStatus::TokenRefused;
    }
    if (error.is<rc::TokenFileUnreadable>()) {
      write_err(error.message() + "\n");
      return ExitStatus::TokenRefused;
    }
    write_err(error.message() + "\n");
    return ExitStatus::CommandFailed;
  }

private:
  // Why nothing can be asked without a token: a program that does not run comes first, since
  // no token helps with that; the API refuses a request without one, so asking costs nothing.
  rc::ClientError without_token() const {
    if (failure_->is<rc::TokenMissing>()) {
      auto asked = rc::RemoteClient(rc::FoundToken{}).commands();
      if (!asked && asked.error().is<rc::NotRunning>())
        return asked.error();
    }
    return *failure_;
  }

  rc::TokenSources sources_;
  std::optional<rc::RemoteClient> client_;
  std::optional<rc::ClientError> failure_;
  std::string origin_;
};

// The running program's commands, or the status of why they could not be read.
std::expected<CommandCatalogue, ExitStatus> fetch_catalogue(const Connection& connection) {
  auto manifest = connection.manifest();
  if (!manifest)
    return std::unexpected(connection.report(manifest.error()));
  auto catalogue = read_catalogue(Json::parse(*manifest, nullptr, false));
  if (!catalogue) {
    write_err(catalogue.error().message() + "\n");
    return std::unexpected(ExitStatus::CommandFailed);
  }
  return std::move(*catalogue);
}

ExitStatus show_general_help(const Connection& connection) {
  auto commands = connection.commands();
  if (!commands) {
    write_out(general_help(nullptr));
    return connection.report(commands.error());
  }
  const Json names = Json::parse(*commands, nullptr, false);
  std::vector<std::string> list;
  if (names.is_object() && names.contains("commands") && names["commands"].is_array()) {
    for (const Json& name : names["commands"])
      if (name.is_string())
        list.push_back(name.get<std::string>());
  }
  write_out(general_help(&list));
  return ExitStatus::Done;
}

std::expected<std::string, std::string> read_standard_input() {
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  if (std::cin.bad())
    return std::unexpected(std::string("the read failed"));
  return text;
}

ExitStatus run_help(const std::vector<std::string>& words, TokenOptions token) {
  CLI::App app{"", std::string(kClientName) + " help"};
  app.set_help_flag();
  std::optional<std::string> command;
  app.add_option("command", command);
  TokenOptions later;
  add_token_options(app, later);
  try {
    auto backwards = reversed(words);
    app.parse(backwards);
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what(), fmt::format("Usage: {} help [<command>]", kClientName),
                       general_hint());
  }
  token.take_over(later);
  const Connection connection(token);
  if (!command)
    return show_general_help(connection);
  auto catalogue = fetch_catalogue(connection);
  if (!catalogue)
    return catalogue.error();
  const CommandSchema* schema = catalogue->find(*command);
  if (schema == nullptr)
    return usage_error(fmt::format("there is no command \"{}\"", *command), general_usage(),
                       general_hint());
  write_out(command_help(*schema));
  return ExitStatus::Done;
}

ExitStatus run_completion(const std::vector<std::string>& words, TokenOptions token) {
  CLI::App app{"", std::string(kClientName) + " completion"};
  app.set_help_flag();
  std::string shell;
  std::optional<std::string> command;
  app.add_option("shell", shell)->required();
  app.add_option("command", command);
  TokenOptions later;
  add_token_options(app, later);
  const std::string usage = fmt::format("Usage: {} completion bash", kClientName);
  try {
    auto backwards = reversed(words);
    app.parse(backwards);
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what(), usage, general_hint());
  }
  if (shell == "bash" && !command) {
    write_out(bash_completion_script());
    return ExitStatus::Done;
  }
  // What the bash script asks for at each completion; quiet when the program cannot answer.
  if (shell != "words")
    return usage_error(fmt::format("no completion for \"{}\": only bash", shell), usage,
                       general_hint());
  token.take_over(later);
  const Connection connection(token);
  auto manifest = connection.manifest();
  if (!manifest)
    return ExitStatus::CommandFailed;
  auto catalogue = read_catalogue(Json::parse(*manifest, nullptr, false));
  if (!catalogue)
    return ExitStatus::CommandFailed;
  std::string text;
  for (const auto& word : completion_words(*catalogue, command ? &*command : nullptr))
    text += word + "\n";
  write_out(text);
  return ExitStatus::Done;
}

ExitStatus run_command(const std::string& name, const std::vector<std::string>& words,
                       TokenOptions token) {
  token.take_over(token_options_among(words));
  const Connection connection(token);
  auto catalogue = fetch_catalogue(connection);
  if (!catalogue)
    return catalogue.error();
  const CommandSchema* schema = catalogue->find(name);
  if (schema == nullptr)
    return usage_error(fmt::format("there is no command \"{}\"", name), general_usage(),
                       general_hint());
  auto line = read_command_line(*schema, words, read_standard_input);
  if (!line) {
    return usage_error(
        line.error().message(), wrapped(command_usage(*schema), 80),
        fmt::format("Run \"{} help {}\" for what each argument means.", kClientName, name));
  }
  if (line->help) {
    write_out(command_help(*schema));
    return ExitStatus::Done;
  }
  auto answer =
      connection.invoke(name, line->args.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (!answer)
    return connection.report(answer.error(), name);
  write_out(result_text(*answer, platform::standard_output_is_terminal()));
  return ExitStatus::Done;
}

ExitStatus run(const std::vector<std::string>& words) {
  CLI::App app{"", std::string(kClientName)};
  app.set_help_flag();
  bool help = false;
  app.add_flag("-h,--help", help);
  TokenOptions token;
  add_token_options(app, token);
  // Everything from the first word that is not one of these options is the command's.
  app.prefix_command();
  try {
    auto backwards = reversed(words);
    app.parse(backwards);
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what(), general_usage(), general_hint());
  }
  const std::vector<std::string> rest = app.remaining();
  if (help || rest.empty())
    return show_general_help(Connection(token));
  const std::string& first = rest.front();
  const std::vector<std::string> tail(rest.begin() + 1, rest.end());
  if (first == "help")
    return run_help(tail, token);
  if (first == "completion")
    return run_completion(tail, token);
  if (first.starts_with("-"))
    return usage_error(fmt::format("unknown option {}", first), general_usage(), general_hint());
  return run_command(first, tail, token);
}

} // namespace

int run_client(const std::vector<std::string>& words) {
  return code(run(words));
}

} // namespace programs::cli
