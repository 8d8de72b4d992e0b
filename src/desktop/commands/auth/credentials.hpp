// The stored sign-in to the cloud service and the payload of a failed sign-in.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"
#include "desktop/utils/typed_events.hpp"

namespace desktop {

struct CredentialsUser {
  std::string id;
  std::string email;
  std::optional<std::string> username;
  std::optional<std::string> avatar_url;
};

struct Credentials {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;
  std::string token_type;
  CredentialsUser user;
};

struct OAuthError {
  std::string code;
  std::optional<std::string> description;
};

const base::codec::RecordDesc& describe(base::codec::Tag<CredentialsUser>);
const base::codec::RecordDesc& describe(base::codec::Tag<Credentials>);
const base::codec::RecordDesc& describe(base::codec::Tag<OAuthError>);

// "o-auth-error", sent directly: the caller gets the send error and drops it.
std::expected<void, EmitError> emit_oauth_error(const webview::AppHandle& app,
                                                const OAuthError& error);

} // namespace desktop
