#include "webview/plugins/process/process_plugin.hpp"

#include "base/log/log.hpp"
#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"

#include <limits>

namespace webview {

void ProcessPlugin::invoke(const AppHandle& app, Invocation inv) {
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  if (inv.command == "exit") {
    auto code = args->optional_integer("code");
    if (!code) {
      inv.reply.reject_text(code.error().message());
      return;
    }
    const auto value = code->value_or(0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      inv.reply.reject_text(args->invalid("code", "out of range").message());
      return;
    }
    base::log::info("webview::process", "exit requested by the page of {} (code {})",
                    inv.caller.window_label, value);
    inv.reply.resolve("null");
    app.exit(static_cast<int>(value));
  } else if (inv.command == "restart") {
    base::log::info("webview::process", "restart requested by the page of {}",
                    inv.caller.window_label);
    inv.reply.resolve("null");
    app.restart();
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

std::unique_ptr<Plugin> make_process_plugin() {
  return std::make_unique<ProcessPlugin>();
}

} // namespace webview
