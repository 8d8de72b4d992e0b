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

#include "desktop/api/types/app_error.hpp"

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

struct RemoteCommand {
  std::string_view name;
  std::string_view description;
  std::span<const RemoteParam> params;
  RemoteHandler handler;
};

// The table, in its fixed order.
std::span<const RemoteCommand> remote_commands();

// The entry whose name has exactly these bytes, or none.
const RemoteCommand* find_remote_command(std::string_view name);

// {"commands":[names in table order]}.
nlohmann::json list_commands_document();
// {"commands":[{"name","description","input_schema"} per command in table order]}.
nlohmann::json build_tool_manifest();

} // namespace desktop::remote_api
