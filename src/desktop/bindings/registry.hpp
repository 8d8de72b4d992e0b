// The command registry of the typed bindings: every command of the table with its argument
// names and type descriptions, its result, whether it runs as a task, and its documentation.
// Building it describes every type a command names into the type collection.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/codec/type_model.hpp"
#include "desktop/bindings/command_table.hpp"

namespace desktop::bindings {

struct TypedCommandResult {
  ResultForm form = ResultForm::Fallible;
  // The value (Value) or success (Fallible) type; none for `unit` and for the form None.
  std::optional<base::codec::TypeExpr> value;
  std::optional<base::codec::TypeExpr> error; // AppError, for the form Fallible
};

struct TypedCommand {
  std::string_view name;
  std::vector<std::pair<std::string_view, base::codec::TypeExpr>> args; // snake_case names
  TypedCommandResult result;
  std::string_view doc;
  bool deprecated = false;
  bool is_async = true;
};

// The 140 entries in table order. Called once per run, before the events are registered.
std::vector<TypedCommand> collect_typed_commands(base::codec::TypeCollection& types);

} // namespace desktop::bindings
