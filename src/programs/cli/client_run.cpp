#include "programs/cli/client_run.hpp"

#include "platform/terminal.hpp"
#include "programs/cli/command_line.hpp"
#include "programs/cli/completion.hpp"
#include "programs/cli/exit_status.hpp"
#include "programs/cli/help_text.hpp"
#include "programs/cli/program_connection.hpp"
#include "programs/cli/result_output.hpp"
#include "programs/remote_client/bounded_json.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

namespace programs::cli {
namespace {

using Json = nlohmann::json;

// The error of the first write to standard output that failed; 0 while none has.
int output_error = 0;

void write_out(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    if (output_error == 0)
      output_error = errno != 0 ? errno : EIO;
  }
}

void write_err(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

ExitStatus report(const Failure& failure) {
  write_err(failure.text);
  return failure.status;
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
  return fmt::format(
      "Usage: {} <command> [--name value ...] | help <command> | completion bash | --version",
      kClientName);
}

std::string general_hint() {
  return fmt::format("Run \"{} --help\" for the commands and the options.", kClientName);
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

// The running program's commands, or the status of why they could not be read.
std::expected<CommandCatalogue, ExitStatus> fetch_catalogue(const ProgramConnection& connection) {
  auto manifest = connection.manifest();
  if (!manifest)
    return std::unexpected(report(connection.describe(manifest.error())));
  auto catalogue = read_catalogue(remote_client::parse_answer_json(*manifest));
  if (!catalogue) {
    write_err(catalogue.error().message() + "\n");
    return std::unexpected(ExitStatus::CommandFailed);
  }
  return std::move(*catalogue);
}

// The help is there whatever the program's state: without the command list it says why.
ExitStatus show_general_help(const ProgramConnection& connection) {
  auto commands = connection.commands();
  if (!commands) {
    const auto& error = commands.error();
    write_out(general_help(nullptr, error.is<remote_client::NotRunning>()
                                        ? std::string()
                                        : connection.describe(error).text));
    return ExitStatus::Done;
  }
  const Json names = remote_client::parse_answer_json(*commands);
  std::vector<std::string> list;
  if (names.is_object() && names.contains("commands") && names["commands"].is_array()) {
    for (const Json& name : names["commands"])
      if (name.is_string())
        list.push_back(name.get<std::string>());
  }
  write_out(general_help(&list));
  return ExitStatus::Done;
}

// The API takes a request body of at most 4 MiB: more arguments than that could never be sent,
// and a standard input without end (`< /dev/zero`) must not fill the memory.
constexpr std::size_t kMaxArgumentBytes = 4 * 1024 * 1024;

std::expected<std::string, std::string> read_standard_input() {
  std::string text;
  char buffer[64 * 1024];
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
    if (text.size() > kMaxArgumentBytes)
      return std::unexpected(
          std::string("it holds more than the 4 MiB that Brackenfold takes in one request"));
  }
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
    return usage_error(parse_error_text(error, app),
                       fmt::format("Usage: {} help [<command>]", kClientName), general_hint());
  }
  token.take_over(later);
  const ProgramConnection connection(token);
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
    return usage_error(parse_error_text(error, app), usage, general_hint());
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
  const ProgramConnection connection(token);
  auto manifest = connection.manifest();
  if (!manifest)
    return ExitStatus::CommandFailed;
  auto catalogue = read_catalogue(remote_client::parse_answer_json(*manifest));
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
  const ProgramConnection connection(token);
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
        line.error().message(), wrapped_usage(*schema),
        fmt::format("Run \"{} help {}\" for what each argument means.", kClientName, name));
  }
  if (line->help) {
    write_out(command_help(*schema));
    return ExitStatus::Done;
  }
  auto answer =
      connection.invoke(name, line->args.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (!answer)
    return report(connection.describe(answer.error(), name));
  write_out(result_text(*answer, platform::is_terminal(platform::StandardStream::Out)));
  return ExitStatus::Done;
}

ExitStatus run(const std::vector<std::string>& words) {
  CLI::App app{"", std::string(kClientName)};
  app.set_help_flag();
  bool help = false;
  app.add_flag("-h,--help", help);
  bool version = false;
  app.add_flag("--version", version);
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
  if (version) {
    write_out(fmt::format("{} {}\n", kClientName, BF_PROGRAM_VERSION));
    return ExitStatus::Done;
  }
  if (help || rest.empty())
    return show_general_help(ProgramConnection(token));
  // "--" ends the client's own options: the command comes next.
  const bool ended = rest.front() == "--";
  if (ended && rest.size() == 1)
    return show_general_help(ProgramConnection(token));
  const std::string& first = rest[ended ? 1 : 0];
  const std::vector<std::string> tail(rest.begin() + (ended ? 2 : 1), rest.end());
  if (first == "help")
    return run_help(tail, token);
  if (first == "completion")
    return run_completion(tail, token);
  if (first.starts_with("-") && !ended)
    return usage_error(fmt::format("unknown option {}", first), general_usage(), general_hint());
  return run_command(first, tail, token);
}

} // namespace

int run_client(const std::vector<std::string>& words) {
  const ExitStatus status = run(words);
  if (output_error == 0)
    return code(status);
  // What was printed did not all arrive: the result is lost, so the run did not do its job.
  // A reader that went away (`| head -0`) chose so, and hears nothing about it.
  if (output_error != EPIPE)
    write_err(fmt::format("{}: could not write to standard output: {}\n", kClientName,
                          std::strerror(output_error)));
  return code(status == ExitStatus::Done ? ExitStatus::CommandFailed : status);
}

} // namespace programs::cli
