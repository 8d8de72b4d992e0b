#include "webview/modules/resources_module.hpp"

#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"

namespace webview {

void serve_resources_command(const AppHandle& app, Invocation inv) {
  if (inv.command != "close") {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
    return;
  }
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  auto rid = args->integer("rid");
  if (!rid) {
    inv.reply.reject_text(rid.error().message());
    return;
  }
  const auto id = static_cast<ResourceId>(*rid);
  if (*rid < 0 || *rid > 0xffffffffLL || !app.resources().close(id)) {
    inv.reply.reject_text(invalid_resource_message(id));
    return;
  }
  inv.reply.resolve("null");
}

} // namespace webview
