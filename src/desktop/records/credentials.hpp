// The stored sign-in (credentials.json) and the cloud service's token answers it is made from:
// the answer of the sign-in's token exchange and that of a renewal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"

#include <nlohmann/json_fwd.hpp>

namespace desktop {

struct CredentialsUser {
  std::string id;
  std::string email;
  std::optional<std::string> username;
  std::optional<std::string> avatar_url;

  bool operator==(const CredentialsUser&) const = default;
};

struct Credentials {
  std::string access_token;
  std::string refresh_token;
  // Whole seconds since the Unix epoch (UTC) at which the access token expires.
  std::int64_t expires_at = 0;
  std::string token_type; // as the service names it; never interpreted
  CredentialsUser user;

  bool operator==(const Credentials&) const = default;
};

// The user in the token exchange's answer: the keys of CredentialsUser, camelCase although the
// answer around it is snake_case.
struct TokenUser {
  std::string id;
  std::string email;
  std::optional<std::string> username;
  std::optional<std::string> avatar_url;
};

struct TokenResponse {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_in = 0; // seconds, from receipt
  std::string token_type;
  TokenUser user;
};

struct RefreshResponse {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_in = 0;
  std::string token_type;
};

const base::codec::RecordDesc& describe(base::codec::Tag<CredentialsUser>);
const base::codec::RecordDesc& describe(base::codec::Tag<Credentials>);
const base::codec::RecordDesc& describe(base::codec::Tag<TokenUser>);
const base::codec::RecordDesc& describe(base::codec::Tag<TokenResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<RefreshResponse>);

// The stored sign-in as remote-control clients see it: `expiresAt`, `tokenType` and `user`,
// never the two tokens.
nlohmann::json credentials_without_tokens(const Credentials& credentials);

} // namespace desktop
