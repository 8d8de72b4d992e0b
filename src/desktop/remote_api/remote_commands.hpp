// The 46 commands the remote-control API offers, each with its description for tool-using
// clients, its parameters and its handler; one constant table that the catalogue, the tool
// manifest and the invoke endpoint all read, in its order.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "desktop/records/app_error.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::remote_api {

enum class ParamType : std::uint8_t { String, Boolean, Number, Object, StringList };

struct RemoteParam {
  std::string_view name;
  ParamType type;
  bool required;
};

// Runs the command to its end on the calling thread: reads its arguments from `args` (the
// invoke body's value, moved in), runs the command's body and builds the JSON result.
using RemoteHandler = std::expected<nlohmann::json, AppError> (*)(const webview::AppHandle& app,
                                                                  nlohmann::json args);

// Where a command runs. Most reach the database, files, the network or child processes and
// may take long (a headless run takes up to half an hour): they run on the blocking pool. The
// few that only read or set state held in memory finish at once and run on the connection's
// own thread, sparing the hand-over to another thread.
enum class Runs : std::uint8_t { OnPool, AtOnce };

struct RemoteCommand {
  std::string_view name;
  std::string_view description;
  std::span<const RemoteParam> params;
  RemoteHandler handler;
  Runs runs = Runs::OnPool;
};

// The table, in its fixed order.
std::span<const RemoteCommand> remote_commands();

// The entry whose name has exactly these bytes, or none.
const RemoteCommand* find_remote_command(std::string_view name);

// Whether invoking `name` finishes at once: a command that runs at once, or a name that
// matches none (its answer is the refusal).
bool invoke_runs_at_once(std::string_view name);

// {"commands":[names in table order]}.
nlohmann::json list_commands_document();
// {"commands":[{"name","description","input_schema"} per command in table order]}.
nlohmann::json build_tool_manifest();

} // namespace desktop::remote_api
