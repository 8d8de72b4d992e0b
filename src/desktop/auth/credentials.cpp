#include "desktop/auth/credentials.hpp"

#include "base/codec/codec.hpp"
#include "desktop/events/emit.hpp"

namespace desktop::auth {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<OAuthError>) {
  using R = OAuthError;
  static const RecordDesc desc =
      base::codec::record<R>("OAuthError",
                             {
                                 field<&R::code>("code"),
                                 field<&R::description>("description"),
                             },
                             "brackenfold_desktop_lib::commands::auth")
          .documented(
              " Sent to the front-end on any sign-in failure. `code` is upper snake case from the "
              "token\n endpoint and lower snake case from the sign-in callback page.");
  return desc;
}

std::expected<void, events::EmitError> emit_oauth_error(const webview::AppHandle& app,
                                                        const OAuthError& error) {
  return events::emit_typed_event(app, error);
}

} // namespace desktop::auth
