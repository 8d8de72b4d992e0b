// How a send to the cloud service failed, before the failure becomes the AppError a command
// returns (error_mapping.hpp).
#pragma once

#include "desktop/records/app_error.hpp"

#include <cstdint>
#include <string>
#include <variant>

namespace desktop::api {

// 401 whose body is not a SideFX-link envelope: the tokens may be renewed.
struct SendUnauthorized {};

// 401 whose body is a SideFX-link envelope: already the final error.
struct SendApp {
  AppError error;
};

// A status that ends the call, or the last failure once the attempts are used up. `status` is
// 0 when the last attempt brought no answer; `body` then describes that failure.
struct SendStatus {
  std::uint16_t status = 0;
  std::string body;
};

// A transport failure that is neither a time-out nor a failure to connect: not retried.
struct SendNetwork {
  std::string message;
};

using SendError = std::variant<SendUnauthorized, SendApp, SendStatus, SendNetwork>;

} // namespace desktop::api
