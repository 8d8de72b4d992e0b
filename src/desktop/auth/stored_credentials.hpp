// The stored sign-in as the front-end reaches it: read it, or sign out.
#pragma once

#include "desktop/records/app_error.hpp"
#include "desktop/records/credentials.hpp"

#include <expected>
#include <functional>
#include <optional>

namespace desktop::auth {

// The stored credentials (both tokens included), or none when signed out; internal_error with
// the reading message when the file cannot be read or parsed.
std::expected<std::optional<Credentials>, AppError> read_stored_credentials();

// The record with both tokens emptied.
Credentials without_tokens(Credentials credentials);

// The stored sign-in as a page may see it: no tokens, and an avatar only at a web address.
std::expected<std::optional<Credentials>, AppError> read_credentials_for_page();

// Sign-out: removes credentials.json (nothing to remove is a success), then rebuilds the tray
// with `rebuild_tray`, whose failure is only logged. Purely local: the tokens are not revoked.
std::expected<void, AppError>
clear_credentials(const std::function<std::expected<void, AppError>()>& rebuild_tray);

} // namespace desktop::auth
