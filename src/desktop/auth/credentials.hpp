// The stored sign-in as the front-end sees it (its records are in records/credentials.hpp,
// below the cloud client that reads them) and the payload of a failed sign-in.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"
#include "desktop/events/typed_events.hpp"
#include "desktop/records/credentials.hpp"

namespace desktop::auth {

struct OAuthError {
  // "INTERNAL", "INVALID_STATE", the service's code (upper snake case), or the sign-in page's
  // own code (lower snake case).
  std::string code;
  std::optional<std::string> description;

  bool operator==(const OAuthError&) const = default;
};

const base::codec::RecordDesc& describe(base::codec::Tag<OAuthError>);

// "o-auth-error", sent directly: the caller gets the send error and drops it.
std::expected<void, events::EmitError> emit_oauth_error(const webview::AppHandle& app,
                                                        const OAuthError& error);

} // namespace desktop::auth
