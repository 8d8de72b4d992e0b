// The application's own links (brackenfold://...) as the operating system delivers them. The
// sign-in's callback carries the code and state to exchange, or the error the sign-in page
// met; a link delivered twice in a row is handled once.
#pragma once

#include "desktop/auth/credentials.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace desktop::shell {

struct DeepLinkHooks {
  // Starts the sign-in callback task with the link's code and state.
  std::function<void(std::string code, std::string state)> complete_sign_in;
  // Emits "o-auth-error".
  std::function<void(const auth::OAuthError& error)> sign_in_failed;
};

// Handles one delivered link. Never fails: what cannot be used is logged and ignored.
void handle_deep_link(std::string_view url, const DeepLinkHooks& hooks);

} // namespace desktop::shell
