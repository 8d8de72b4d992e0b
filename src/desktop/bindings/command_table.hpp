// The one table of the front-end's commands. Each command is declared once, with its name,
// its arguments and their types, its result, how it runs, its documentation and, once its
// subsystem is built, its handler. The dispatcher, the registry of the typed bindings and the
// TypeScript generator all read this table; nothing restates a command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/codec/type_model.hpp"
#include "desktop/context/command_context.hpp"

namespace base::codec {
class Buffered;
}

namespace webview {
class Reply;
}

namespace desktop::bindings {

enum class RunMode : std::uint8_t { Async, Inline };

// none: no result at all; value: a plain value that cannot fail; fallible: a success value or
// an AppError.
enum class ResultForm : std::uint8_t { None, Value, Fallible };

using TypeFn = base::codec::TypeExpr (*)(base::codec::TypeCollection&);

struct ArgDef {
  std::string_view name; // the handler parameter's snake_case name
  std::string key;       // the camelCase key the front-end sends it under
  TypeFn type;
};

// How the arguments are keyed: the front-end sends camelCase, the remote API snake_case.
enum class ArgKeys : std::uint8_t { CamelCase, SnakeCase };

// The most arguments a command takes, so that a call finds them without allocating a table.
inline constexpr std::size_t kMaxArguments = 12;

// One call as the dispatcher hands it to a command: each of the command's arguments (in
// declaration order) as the checked text of its value, none when the call does not carry it,
// and the reply that answers the call. Each argument is read straight from its text by its
// type's reader, so a record sees every key the caller wrote, a repeated one included.
struct CommandCall {
  const context::CommandContext& context;
  std::span<const std::unique_ptr<base::codec::Buffered>> values;
  const webview::Reply& reply;
  ArgKeys keys = ArgKeys::CamelCase;
};

struct CommandDef {
  std::string_view name;
  std::vector<ArgDef> args;
  ResultForm form = ResultForm::Fallible;
  TypeFn result = nullptr; // none for `unit` successes and for the form None
  RunMode run = RunMode::Async;
  std::string_view doc;
  // Decodes the arguments, runs the handler and answers; none while the command's subsystem
  // is not built, so that a call gets the ordinary unknown-command answer.
  void (*invoke)(const CommandDef&, const CommandCall&) = nullptr;
  void (*handler)() = nullptr; // the typed handler, cast back by `invoke`

  bool served() const { return invoke != nullptr; }
};

// "project_id" -> "projectId": each underscore removed and the letter after it upper-cased.
std::string camel_case_key(std::string_view snake);

// The 140 commands in registry order, built once.
std::span<const CommandDef> command_table();
// A fresh copy of the rows (command_table() keeps the first).
std::vector<CommandDef> make_command_table();

// The command of that name (compared whole), or none.
const CommandDef* find_command(std::string_view name);

} // namespace desktop::bindings
