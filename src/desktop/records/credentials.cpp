#include "desktop/records/credentials.hpp"

#include "base/codec/codec.hpp"
#include "base/codec/value.hpp"

#include <nlohmann/json.hpp>

namespace desktop {

using base::codec::field;
using base::codec::record;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {
constexpr std::string_view kModule = "brackenfold_desktop_lib::commands::auth";
}

const RecordDesc& describe(Tag<CredentialsUser>) {
  using R = CredentialsUser;
  static const RecordDesc desc = record<R>("CredentialsUser",
                                           {
                                               field<&R::id>("id"),
                                               field<&R::email>("email"),
                                               field<&R::username>("username"),
                                               field<&R::avatar_url>("avatarUrl"),
                                           },
                                           kModule);
  return desc;
}

const RecordDesc& describe(Tag<Credentials>) {
  using R = Credentials;
  static const RecordDesc desc =
      record<R>("Credentials",
                {
                    field<&R::access_token>("accessToken"),
                    field<&R::refresh_token>("refreshToken"),
                    field<&R::expires_at>("expiresAt").documented(" Unix time in seconds"),
                    field<&R::token_type>("tokenType"),
                    field<&R::user>("user"),
                },
                kModule);
  return desc;
}

const RecordDesc& describe(Tag<TokenUser>) {
  using R = TokenUser;
  static const RecordDesc desc = record<R>("TokenUser",
                                           {
                                               field<&R::id>("id"),
                                               field<&R::email>("email"),
                                               field<&R::username>("username"),
                                               field<&R::avatar_url>("avatarUrl"),
                                           },
                                           kModule);
  return desc;
}

const RecordDesc& describe(Tag<TokenResponse>) {
  using R = TokenResponse;
  static const RecordDesc desc = record<R>("TokenResponse",
                                           {
                                               field<&R::access_token>("access_token"),
                                               field<&R::refresh_token>("refresh_token"),
                                               field<&R::expires_in>("expires_in"),
                                               field<&R::token_type>("token_type"),
                                               field<&R::user>("user"),
                                           },
                                           kModule);
  return desc;
}

const RecordDesc& describe(Tag<RefreshResponse>) {
  using R = RefreshResponse;
  static const RecordDesc desc = record<R>("RefreshResponse",
                                           {
                                               field<&R::access_token>("access_token"),
                                               field<&R::refresh_token>("refresh_token"),
                                               field<&R::expires_in>("expires_in"),
                                               field<&R::token_type>("token_type"),
                                           },
                                           kModule);
  return desc;
}

nlohmann::json credentials_without_tokens(const Credentials& credentials) {
  return nlohmann::json{{"expiresAt", credentials.expires_at},
                        {"tokenType", credentials.token_type},
                        {"user", base::codec::to_value(credentials.user)}};
}

} // namespace desktop
