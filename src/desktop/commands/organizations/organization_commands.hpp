// The organization commands: the signed-in user's organizations, an organization's package
// library and the upload storages, read from the cloud service.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/organizations.hpp"
#include "desktop/records/user.hpp"

namespace desktop::commands::organizations {

std::expected<OrgListResult, AppError> org_list_command(const context::CommandContext& context);
std::expected<std::vector<OrgLibraryItem>, AppError>
org_get_library_command(const context::CommandContext& context, std::string slug);
std::expected<std::vector<Storage>, AppError>
list_storage_command(const context::CommandContext& context,
                     std::optional<std::string> organization);

} // namespace desktop::commands::organizations
