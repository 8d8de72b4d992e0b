// The account commands as the command table serves them: each takes the managed state it needs
// from its context and runs the body of its module (sign_in, stored_credentials,
// user_library). The tokens of the stored sign-in never reach a page: the records these
// commands return carry both token fields empty.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/credentials.hpp"
#include "desktop/records/user.hpp"

namespace desktop::commands::auth {

std::expected<std::string, AppError>
auth_login_initiate_command(const context::CommandContext& context);
std::expected<Credentials, AppError>
auth_refresh_token_command(const context::CommandContext& context);
std::expected<std::optional<Credentials>, AppError>
get_credentials_for_page(const context::CommandContext& context);
std::expected<Unit, AppError> clear_credentials_command(const context::CommandContext& context);
std::expected<FullUserProfile, AppError>
user_get_profile_command(const context::CommandContext& context);
std::expected<std::vector<UserLibraryItem>, AppError>
user_get_library_command(const context::CommandContext& context);

} // namespace desktop::commands::auth
