#include "desktop/commands/organizations/organization_commands.hpp"

#include "desktop/context/api_command.hpp"
#include "desktop/organizations/organizations.hpp"

namespace desktop::commands::organizations {

std::expected<OrgListResult, AppError> org_list_command(const context::CommandContext& context) {
  return context::with_api(
      context, [](const api::ApiClient& api) { return desktop::organizations::org_list(api); });
}

std::expected<std::vector<OrgLibraryItem>, AppError>
org_get_library_command(const context::CommandContext& context, std::string slug) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return desktop::organizations::org_get_library(api, slug);
  });
}

std::expected<std::vector<Storage>, AppError>
list_storage_command(const context::CommandContext& context,
                     std::optional<std::string> organization) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return desktop::organizations::list_storage(api, organization);
  });
}

} // namespace desktop::commands::organizations
