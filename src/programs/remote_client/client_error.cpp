#include "programs/remote_client/client_error.hpp"

#include "base/text/utf8.hpp"

#include <fmt/format.h>

namespace programs::remote_client {

std::string NotRunning::message() const {
  return fmt::format("Brackenfold is not running: nothing answers on 127.0.0.1:{}. Start "
                     "Brackenfold and try again.",
                     port);
}

std::string TokenMissing::message() const {
  return "No Remote Control API token: pass --token or --token-file, or set "
         "BRACKENFOLD_REMOTE_TOKEN. Copy the token from Brackenfold's Settings → General → "
         "Remote Control API → Copy token.";
}

std::string TokenFileUnreadable::message() const {
  return fmt::format("Could not read the Remote Control API token from {}: {}",
                     base::text::path_to_utf8_lossy(path), reason);
}

std::string TokenRefused::message() const {
  return text;
}

std::string ApiError::message() const {
  return text;
}

std::string Cancelled::message() const {
  return "The request was cancelled.";
}

std::string TransportFailed::message() const {
  return fmt::format("Could not talk to Brackenfold on 127.0.0.1:{}: {}", port, detail);
}

} // namespace programs::remote_client
