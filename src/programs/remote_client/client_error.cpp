#include "programs/remote_client/client_error.hpp"

#include "base/http/http_error.hpp"
#include "base/text/utf8.hpp"

#include <fmt/format.h>

namespace programs::remote_client {

std::string http_status_text(int status) {
  const std::string_view reason = base::http::reason_phrase(status);
  return reason.empty() ? fmt::format("HTTP {}", status)
                        : fmt::format("HTTP {} {}", status, reason);
}

std::string NotRunning::message() const {
  return fmt::format("Brackenfold is not running: nothing answers on 127.0.0.1:{}. Start "
                     "Brackenfold and try again.",
                     port);
}

std::string NotBrackenfold::message() const {
  const std::string answer = status == 0 ? std::string("it does not speak HTTP")
                                         : "it answered " + http_status_text(status);
  return fmt::format("Something other than Brackenfold answers on 127.0.0.1:{} ({}): another "
                     "program holds the port of Brackenfold's Remote Control API.",
                     port, answer);
}

std::string NoAnswer::message() const {
  return fmt::format("Something on 127.0.0.1:{} took the connection but has not answered in {} s, "
                     "where Brackenfold answers at once: another program holds the port of "
                     "Brackenfold's Remote Control API, or Brackenfold no longer responds.",
                     port, seconds);
}

std::string NotAccepted::message() const {
  return fmt::format("Something on 127.0.0.1:{} listens but has not taken the connection in {} s, "
                     "where Brackenfold takes it at once: another program holds the port of "
                     "Brackenfold's Remote Control API, or Brackenfold no longer responds.",
                     port, seconds);
}

std::string TokenMissing::message() const {
  const std::string where = kept_file ? base::text::path_to_utf8_lossy(*kept_file)
                                      : std::string("~/.brackenfold/remote-api-token");
  return fmt::format(
      "No Remote Control API token: {} is missing. Brackenfold writes it there "
      "whenever its Remote Control API starts, signed in or not (signed in, Settings "
      "→ General → Remote Control API → Copy token shows it too). Or pass --token "
      "or --token-file, or set BRACKENFOLD_REMOTE_TOKEN.",
      where);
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
