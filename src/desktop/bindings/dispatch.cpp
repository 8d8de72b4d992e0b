#include "desktop/bindings/dispatch.hpp"

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "desktop/records/app_error.hpp"
#include "webview/bridge/invocation.hpp"

namespace desktop::bindings {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::bindings";

// The index of the command's argument sent under `key`, or none.
std::optional<std::size_t> argument_index(const CommandDef& def, std::string_view key,
                                          ArgKeys keys) {
  for (std::size_t i = 0; i < def.args.size(); ++i) {
    const ArgDef& arg = def.args[i];
    if (key == (keys == ArgKeys::CamelCase ? std::string_view(arg.key) : arg.name))
      return i;
  }
  return std::nullopt;
}

// One pass over the call's text: checks that it is one JSON value and sets each argument's
// value aside, checked. A key given twice counts with its last value; a value other than an
// object carries no arguments.
bool locate_arguments(const CommandDef& def, std::string_view text, ArgKeys keys,
                      std::span<std::unique_ptr<base::codec::Buffered>> values,
                      base::codec::ReadError& error) {
  base::codec::JsonTextSource source(text);
  base::codec::Kind kind;
  bool read = source.peek(kind);
  if (read && kind != base::codec::Kind::Object) {
    read = source.skip();
  } else if (read) {
    read = source.begin_object();
    for (;;) {
      std::string_view key;
      bool more = false;
      read = read && source.next_key(key, more);
      if (!read || !more)
        break;
      // The key stays valid only until the source moves on.
      if (const auto index = argument_index(def, key, keys)) {
        values[*index] = source.buffer_next();
        read = values[*index] != nullptr;
      } else {
        read = source.skip();
      }
    }
    read = read && source.end_object();
  }
  if (read && source.finish())
    return true;
  error = source.take_error();
  return false;
}

void answer_unexpected_failure(std::string_view command, std::string_view what,
                               const webview::Reply& reply) {
  base::log::error(kTarget, "command {} failed unexpectedly: {}", command, what);
  reply.reject(base::codec::write_compact(AppError{
      ErrorCode::InternalError, fmt::format("Command {} failed unexpectedly: {}", command, what)}));
}

} // namespace

void run_command(const CommandDef& def, const context::CommandContext& context,
                 std::string_view args_json, const webview::Reply& reply, ArgKeys keys) {
  const std::string_view text = args_json.empty() ? std::string_view("{}") : args_json;
  std::array<std::unique_ptr<base::codec::Buffered>, kMaxArguments> values;
  base::codec::ReadError error;
  if (!locate_arguments(def, text, keys, values, error)) {
    reply.reject_text(fmt::format("invalid args for command `{}`: {}", def.name, error.message()));
    return;
  }
  // A handler answers its failures itself; what escapes it anyway must not end the program.
  try {
    def.invoke(def, CommandCall{context, std::span(values.data(), def.args.size()), reply, keys});
  } catch (const std::exception& e) {
    answer_unexpected_failure(def.name, e.what(), reply);
  } catch (...) {
    answer_unexpected_failure(def.name, "unknown exception", reply);
  }
}

bool dispatch_command(const context::CommandContext& context, std::string_view name,
                      std::string_view args_json, const webview::Reply& reply, ArgKeys keys) {
  const CommandDef* def = find_command(name);
  if (def == nullptr || !def->served())
    return false;
  run_command(*def, context, args_json, reply, keys);
  return true;
}

webview::InvokeHandler invoke_handler() {
  return [](const webview::AppHandle& app, webview::Invocation invocation) {
    const context::CommandContext context{&app};
    if (!dispatch_command(context, invocation.command, invocation.args_json, invocation.reply)) {
      invocation.reply.reject_text(webview::unknown_command_message(invocation.command));
    }
  };
}

} // namespace desktop::bindings
