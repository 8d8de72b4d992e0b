// The remote-control API settings as the Settings view shows them, and the error report the
// front-end sends to the log.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"

namespace desktop::settings {

struct RemoteApiConfig {
  bool enabled = false;
  std::uint16_t port = 0;
  bool running = false;
  std::string token;
  std::string base_url;
};

struct FrontendError {
  std::string title;
  std::string message;
  std::optional<nlohmann::json> context;
};

const base::codec::RecordDesc& describe(base::codec::Tag<RemoteApiConfig>);
const base::codec::RecordDesc& describe(base::codec::Tag<FrontendError>);

} // namespace desktop::settings
