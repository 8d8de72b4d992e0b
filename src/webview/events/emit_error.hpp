// Why an event could not be emitted.
#pragma once

#include "base/error/error_family.hpp"

#include <string>

namespace webview {

struct InvalidEventName {
  std::string event;
  std::string message() const { return "invalid event name '" + event + "'"; }
};

struct PayloadNotJson {
  std::string event;
  std::string message() const { return "the payload of event '" + event + "' is not JSON"; }
};

using EmitError = base::ErrorFamily<InvalidEventName, PayloadNotJson>;

} // namespace webview
