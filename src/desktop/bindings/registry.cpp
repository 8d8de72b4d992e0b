#include "desktop/bindings/registry.hpp"

#include "desktop/bindings/error_types.hpp"

namespace desktop::bindings {

std::vector<TypedCommand> collect_typed_commands(base::codec::TypeCollection& types) {
  const auto table = command_table();
  std::vector<TypedCommand> commands;
  commands.reserve(table.size());
  for (const CommandDef& def : table) {
    TypedCommand& entry = commands.emplace_back();
    entry.name = def.name;
    entry.args.reserve(def.args.size());
    for (const ArgDef& arg : def.args)
      entry.args.emplace_back(arg.name, arg.type(types));
    entry.result.form = def.form;
    if (def.result != nullptr)
      entry.result.value = def.result(types);
    if (def.form == ResultForm::Fallible)
      entry.result.error = describe_app_error_type(types);
    entry.doc = def.doc;
    entry.is_async = def.run == RunMode::Async;
  }
  return commands;
}

} // namespace desktop::bindings
