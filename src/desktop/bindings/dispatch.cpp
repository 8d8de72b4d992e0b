#include "desktop/bindings/dispatch.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/codec/json.hpp"
#include "webview/bridge/invocation.hpp"

namespace desktop::bindings {

bool dispatch_command(const CommandContext& context, std::string_view name,
                      std::string_view args_json, const webview::Reply& reply, ArgKeys keys) {
  const CommandDef* def = find_command(name);
  if (def == nullptr || !def->served())
    return false;
  // Our own reader, so that -0 stays a float and every number keeps its kind.
  auto args = base::codec::read_json<nlohmann::json>(args_json.empty() ? "{}" : args_json);
  if (!args) {
    reply.reject_text(
        fmt::format("invalid args for command `{}`: {}", name, args.error().message()));
    return true;
  }
  def->invoke(*def, CommandCall{context, *args, reply, keys});
  return true;
}

webview::InvokeHandler invoke_handler() {
  return [](const webview::AppHandle& app, webview::Invocation invocation) {
    const CommandContext context{&app};
    if (!dispatch_command(context, invocation.command, invocation.args_json, invocation.reply)) {
      invocation.reply.reject_text(webview::unknown_command_message(invocation.command));
    }
  };
}

} // namespace desktop::bindings
