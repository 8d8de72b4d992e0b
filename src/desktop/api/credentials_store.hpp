// The sign-in as it is kept: credentials.json in the application's home folder. No file means
// signed out. Nothing is cached: every call reads the file again, so a sign-in, renewal or
// sign-out by one task is seen by the next call of every other.
#pragma once

#include "base/codec/read_error.hpp"
#include "base/error/error_family.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/credentials.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace desktop::api {

// The home folder could not be determined: "Could not resolve home directory".
struct HomeUnknown {
  std::string text;
  std::string message() const { return text; }
};

struct CredentialsReadFailed {
  std::string reason; // the system's description
  std::string message() const { return "Failed to read credentials file: " + reason; }
};

struct CredentialsParseFailed {
  base::codec::ReadError error;
  std::string message() const { return "Failed to parse credentials: " + error.message(); }
};

struct CredentialsWriteFailed {
  std::error_code code;
  std::string message() const;
};

using CredentialsError = base::ErrorFamily<HomeUnknown, CredentialsReadFailed,
                                           CredentialsParseFailed, CredentialsWriteFailed>;

// `~/.brackenfold/credentials.json`; creates nothing.
std::expected<std::filesystem::path, CredentialsError> credentials_path();

// The stored sign-in, or none when nothing exists at the path.
std::expected<std::optional<Credentials>, CredentialsError> get_credentials();

// The stored sign-in; unauthorized "Not authenticated" (401) when signed out, internal_error
// with the reading message when the file cannot be read or parsed.
std::expected<Credentials, AppError> require_credentials();

// The signed-in user's id; none when signed out or when the file cannot be read.
std::optional<std::string> current_user_id();

// Replaces credentials.json whole (compact JSON, mode 0600; the home folder is created 0700
// when missing). After a failure the previous file stays as it was.
std::expected<void, CredentialsError> save_credentials(const Credentials& credentials);

// The moment `seconds` after `now`, held at the ends of the 64-bit range instead of wrapping.
std::int64_t expiry_after(std::int64_t now, std::int64_t seconds);

} // namespace desktop::api
