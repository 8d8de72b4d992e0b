// The result of the bridge's "exec.python" call inside a Houdini session.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"

namespace desktop {

struct BridgeExec {
  std::string stdout_text;
  std::string stderr_text;
  std::optional<nlohmann::json> result;
  std::optional<std::string> error;
  std::optional<std::string> traceback;
};

const base::codec::RecordDesc& describe(base::codec::Tag<BridgeExec>);

} // namespace desktop
