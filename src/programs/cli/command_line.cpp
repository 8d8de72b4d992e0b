#include "programs/cli/command_line.hpp"

#include "base/text/utf8.hpp"
#include "programs/remote_client/bounded_json.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>

namespace programs::cli {
namespace {

using Json = nlohmann::json;

// One argument's option and what the command line gave it.
struct Slot {
  const ArgumentSchema* schema = nullptr;
  CLI::Option* option = nullptr;
  std::string text;
  std::vector<std::string> texts;
  bool flag = false;
};

bool names_collide(const CommandSchema& command, std::string_view option) {
  return std::ranges::any_of(command.arguments, [&](const ArgumentSchema& argument) {
    return "--" + argument.name == option || "--" + kebab_name(argument.name) == option;
  });
}

// "--project-id,--project_id": the kebab name first, as messages name it.
std::string option_names(const ArgumentSchema& argument) {
  const std::string kebab = kebab_name(argument.name);
  return kebab == argument.name ? "--" + kebab : "--" + kebab + ",--" + argument.name;
}

// The JSON of `text`. Text that is none (a number too large for a double included) is the
// error `not_json` words with the JSON reader's reason; one that nests too deep to send is an
// error too.
std::expected<Json, UsageError>
parsed_json(const std::string& option, std::string_view text,
            const std::function<std::string(std::string_view reason)>& not_json) {
  auto parsed = remote_client::parse_bounded_json(text);
  if (!parsed)
    return std::unexpected(UsageError{not_json(parsed.error().message())});
  if (parsed->too_deep)
    return std::unexpected(UsageError{
        fmt::format("{} nests deeper than {} levels", option, remote_client::kMaxJsonNesting)});
  return std::move(parsed->value);
}

std::expected<Json, UsageError> json_value(const std::string& option, const std::string& text,
                                           const char* wanted) {
  return parsed_json(option, text, [&](std::string_view reason) {
    return fmt::format("{} wants {} in JSON, not: {} ({})", option, wanted, text, reason);
  });
}

std::expected<Json, UsageError> number_value(const std::string& option, const std::string& text) {
  // JSON's own number grammar, so that 30 stays an integer and 1e3 or 0.5 stay numbers.
  const bool plain = !text.empty() && text.find_first_of(" \t\r\n") == std::string::npos;
  auto value = plain ? remote_client::parse_bounded_json(text)
                     : std::unexpected(remote_client::JsonTextError{});
  if (!value || !value->value.is_number())
    return std::unexpected(UsageError{fmt::format("{} wants a number, not \"{}\"", option, text)});
  return std::move(value->value);
}

// JSON carries text only as UTF-8: other bytes would reach the command as replacement
// characters, a value other than the one typed.
std::expected<Json, UsageError> text_value(const std::string& option, const std::string& text) {
  if (!base::text::is_valid_utf8(text))
    return std::unexpected(UsageError{
        fmt::format("{} wants UTF-8 text, not: {}", option, base::text::to_utf8_lossy(text))});
  return Json(text);
}

std::expected<Json, UsageError> slot_value(const Slot& slot) {
  const std::string option = "--" + kebab_name(slot.schema->name);
  switch (slot.schema->kind) {
  case ArgumentKind::String: return text_value(option, slot.text);
  case ArgumentKind::Boolean: return Json(slot.flag);
  case ArgumentKind::Number: return number_value(option, slot.text);
  case ArgumentKind::StringList: {
    for (const std::string& text : slot.texts)
      if (auto checked = text_value(option, text); !checked)
        return checked;
    return Json(slot.texts);
  }
  case ArgumentKind::Object: {
    auto value = json_value(option, slot.text, "an object");
    if (value && !value->is_object())
      return std::unexpected(
          UsageError{fmt::format("{} wants a JSON object, not: {}", option, slot.text)});
    return value;
  }
  case ArgumentKind::Json: return json_value(option, slot.text, "a value");
  }
  return Json();
}

CLI::Option* add_slot(CLI::App& app, Slot& slot) {
  const std::string names = option_names(*slot.schema);
  switch (slot.schema->kind) {
  case ArgumentKind::Boolean: return app.add_flag(names, slot.flag);
  case ArgumentKind::StringList:
    // One value each time the option is given, so that a value never swallows the next word.
    return app.add_option(names, slot.texts)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  default: return app.add_option(names, slot.text);
  }
}

std::expected<Json, UsageError> whole_arguments(const std::string& option, const std::string& text,
                                                const StandardInputReader& read_input) {
  std::string source = text;
  if (text == "-") {
    auto read = read_input();
    if (!read)
      return std::unexpected(
          UsageError{fmt::format("{} -: cannot read standard input: {}", option, read.error())});
    source = std::move(*read);
  }
  const std::string wanted = fmt::format(
      "{} wants the arguments as one JSON object, such as {{\"project_id\":\"...\"}}", option);
  auto parsed = parsed_json(option, source, [&wanted](std::string_view reason) {
    return fmt::format("{}: {}", wanted, reason);
  });
  if (parsed && !parsed->is_object())
    return std::unexpected(UsageError{wanted});
  return parsed;
}

} // namespace

std::string whole_arguments_option(const CommandSchema& command) {
  return names_collide(command, "--args") ? "--args-json" : "--args";
}

std::expected<CommandLine, UsageError> read_command_line(const CommandSchema& command,
                                                         const std::vector<std::string>& words,
                                                         const StandardInputReader& read_input) {
  CommandLine line;
  CLI::App app{"", command.name};
  app.set_help_flag();
  app.allow_windows_style_options(false);
  // The command's own arguments come first: a client option of the same name gives way.
  std::deque<Slot> slots;
  for (const ArgumentSchema& argument : command.arguments) {
    Slot& slot = slots.emplace_back();
    slot.schema = &argument;
    slot.option = add_slot(app, slot);
  }
  if (!names_collide(command, "--help") && !names_collide(command, "-h"))
    app.add_flag("-h,--help", line.help);
  if (!names_collide(command, "--token") && !names_collide(command, "--token-file"))
    add_token_options(app, line.token);
  const std::string whole_option = whole_arguments_option(command);
  std::optional<std::string> whole_text;
  app.add_option(whole_option, whole_text);

  std::vector<std::string> reversed(words.rbegin(), words.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return std::unexpected(UsageError{parse_error_text(error, app)});
  }
  if (line.help)
    return line;

  if (whole_text) {
    auto whole = whole_arguments(whole_option, *whole_text, read_input);
    if (!whole)
      return std::unexpected(whole.error());
    line.args = std::move(*whole);
  }
  for (const Slot& slot : slots) {
    if (slot.option->count() == 0)
      continue;
    auto value = slot_value(slot);
    if (!value)
      return std::unexpected(value.error());
    line.args[slot.schema->name] = std::move(*value);
  }
  for (const ArgumentSchema& argument : command.arguments) {
    const auto given = line.args.find(argument.name);
    if (argument.required && (given == line.args.end() || given->is_null()))
      return std::unexpected(UsageError{"missing --" + kebab_name(argument.name) + ", which " +
                                        command.name + " requires"});
  }
  return line;
}

} // namespace programs::cli
