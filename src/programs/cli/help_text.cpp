#include "programs/cli/help_text.hpp"

#include "programs/cli/command_line.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace programs::cli {
namespace {

constexpr std::size_t kWidth = 80;

std::string placeholder(ArgumentKind kind) {
  switch (kind) {
  case ArgumentKind::String: return "TEXT";
  case ArgumentKind::Number: return "NUMBER";
  case ArgumentKind::Boolean: return "";
  case ArgumentKind::StringList: return "TEXT";
  case ArgumentKind::Object:
  case ArgumentKind::Json: return "JSON";
  }
  return "VALUE";
}

std::string spelled(const ArgumentSchema& argument) {
  const std::string option = "--" + kebab_name(argument.name);
  if (argument.kind == ArgumentKind::Boolean)
    return option + "[=false]";
  return option + " " + placeholder(argument.kind);
}

std::string what_it_takes(const ArgumentSchema& argument) {
  std::string text = argument.required ? "required" : "optional";
  switch (argument.kind) {
  case ArgumentKind::Boolean:
    text += "; a switch: given alone it is true, =false makes it false";
    break;
  case ArgumentKind::StringList: text += "; a list: give the option once for each value"; break;
  case ArgumentKind::Object: text += "; a JSON object"; break;
  case ArgumentKind::Json: text += "; a JSON value"; break;
  case ArgumentKind::Number: text += "; a number"; break;
  case ArgumentKind::String: break;
  }
  return text;
}

std::vector<std::string> usage_groups(const CommandSchema& command) {
  std::vector<std::string> groups{fmt::format("Usage: {} {}", kClientName, command.name)};
  for (const ArgumentSchema& argument : command.arguments) {
    const std::string spelling = spelled(argument);
    const std::string repeat = argument.kind == ArgumentKind::StringList ? " ..." : "";
    groups.push_back(argument.required ? spelling + repeat : "[" + spelling + "]" + repeat);
  }
  groups.push_back(fmt::format("[{} JSON|-]", whole_arguments_option(command)));
  return groups;
}

} // namespace

std::string wrapped(std::string_view text, std::size_t width, std::string_view indent) {
  std::string out;
  std::string line(indent);
  bool line_empty = true;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty())
      continue;
    if (!line_empty && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line = indent;
      line_empty = true;
    }
    if (!line_empty)
      line += " ";
    line += word;
    line_empty = false;
  }
  if (!line_empty)
    out += line + "\n";
  return out;
}

std::string general_help(const std::vector<std::string>* commands, std::string_view why_none) {
  std::string text = fmt::format(
      "{0} runs the commands of the running Brackenfold from a terminal,\n"
      "through its Remote Control API on this machine (127.0.0.1).\n"
      "\n"
      "Usage:\n"
      "  {0} <command> [--name value ...]   run a command and print its JSON result\n"
      "  {0} help <command>                 what a command does and its arguments\n"
      "  {0} completion bash                bash completion of commands and arguments\n"
      "  {0} --version                      the client's version\n"
      "\n"
      "Arguments are named as in the command's help, in kebab or snake case (--project-id or\n"
      "--project_id); --args '{{...}}' gives all of them as one JSON object, --args - reads it\n"
      "from standard input. The result is JSON: indented on a terminal, one line when piped.\n"
      "\n"
      "The token: the Remote Control API wants the token that Brackenfold shows in Settings →\n"
      "General → \"Remote Control API\" → \"Copy token\". Give it with --token-file FILE, by\n"
      "setting BRACKENFOLD_REMOTE_TOKEN, or with --token TOKEN (other users of this machine can\n"
      "see a command line). Without one, {0} reads ~/.brackenfold/remote-api-token,\n"
      "which Brackenfold writes whenever its Remote Control API is on, signed in or not.\n"
      "\n"
      "Exit status: 0 done, 1 the command failed (or its result could not be written), 2 a\n"
      "usage error, 3 Brackenfold is not running (or another program holds its port), 4 no\n"
      "token or the token was refused.\n",
      kClientName);
  if (commands == nullptr) {
    if (why_none.empty())
      text += "\nThe command list comes from the running program: start Brackenfold to see it.\n";
    else
      text += fmt::format("\nThe command list comes from the running program, which did not give "
                          "it:\n{}",
                          why_none);
    return text;
  }
  text += "\nCommands:\n";
  std::size_t width = 0;
  for (const auto& name : *commands)
    width = std::max(width, name.size());
  const std::size_t per_line = std::max<std::size_t>(1, (kWidth - 2) / (width + 2));
  for (std::size_t i = 0; i < commands->size(); ++i) {
    const bool last_of_line = (i + 1) % per_line == 0 || i + 1 == commands->size();
    text += (i % per_line == 0 ? "  " : "");
    text += last_of_line ? (*commands)[i] + "\n" : fmt::format("{:<{}}", (*commands)[i], width + 2);
  }
  return text;
}

std::string command_usage(const CommandSchema& command) {
  std::string usage;
  for (const auto& group : usage_groups(command))
    usage += (usage.empty() ? "" : " ") + group;
  return usage;
}

std::string wrapped_usage(const CommandSchema& command) {
  std::string text;
  std::string line;
  for (const auto& group : usage_groups(command)) {
    if (!line.empty() && line.size() + 1 + group.size() > kWidth) {
      text += line + "\n";
      line = "   ";
    }
    line += (line.empty() ? "" : " ") + group;
  }
  return text + line + "\n";
}

std::string command_help(const CommandSchema& command) {
  std::string text = command.name + "\n" + wrapped(command.description, kWidth, "  ") + "\n";
  text += wrapped_usage(command) + "\n";
  if (command.arguments.empty()) {
    text += "It takes no arguments.\n";
    return text;
  }
  text += "Arguments:\n";
  std::size_t width = 0;
  for (const ArgumentSchema& argument : command.arguments)
    width = std::max(width, spelled(argument).size());
  for (const ArgumentSchema& argument : command.arguments)
    text += fmt::format("  {:<{}}  {}\n", spelled(argument), width, what_it_takes(argument));
  text += fmt::format("  {:<{}}  all arguments as one JSON object (- reads it from standard "
                      "input)\n",
                      whole_arguments_option(command) + " JSON", width);
  return text;
}

} // namespace programs::cli
