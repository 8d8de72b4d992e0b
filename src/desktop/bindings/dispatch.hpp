// The command dispatcher: finds a command of the table by name, reads its arguments and runs
// it, answering through the call's reply. The bridge's invoke handler and, later, the remote
// API and the session pipe reach the same commands through it.
#pragma once

#include <string_view>

#include "desktop/bindings/command_table.hpp"
#include "webview/app/app.hpp"

namespace desktop::bindings {

// False when no served command has that name: the caller then answers that the command is
// unknown. Arguments that are not JSON reject the call.
bool dispatch_command(const context::CommandContext& context, std::string_view name,
                      std::string_view args_json, const webview::Reply& reply,
                      ArgKeys keys = ArgKeys::CamelCase);

// Runs one command of the table: its arguments read from `args_json` (empty reads as `{}`), its
// handler run and the call answered. An exception escaping the handler is answered as an
// internal_error and logged.
void run_command(const CommandDef& def, const context::CommandContext& context,
                 std::string_view args_json, const webview::Reply& reply,
                 ArgKeys keys = ArgKeys::CamelCase);

// The bridge's entry: every call from a page goes to the dispatcher; the framework already
// runs each call as its own task, so inline and async commands both run where they arrive.
webview::InvokeHandler invoke_handler();

} // namespace desktop::bindings
