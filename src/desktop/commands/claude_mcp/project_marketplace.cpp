#include "desktop/commands/claude_mcp/project_marketplace.hpp"

#include <system_error>

#include <fmt/format.h>

#include "desktop/commands/project/claude_plugins/claude_registry.hpp"
#include "desktop/utils/env.hpp"
#include "desktop/utils/slug.hpp"

namespace desktop::commands {

std::string project_marketplace_name(std::string_view scope, std::string_view project_name) {
  return fmt::format("brackenfold-{}-{}", utils::slugify(scope), utils::slugify(project_name));
}

std::expected<void, AppError> remove_project_marketplace(std::string_view name) {
  if (auto unregistered = unregister_claude_marketplace(name); !unregistered)
    return unregistered;
  auto home = utils::app_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  // The name is a slug, so it stays one segment inside the folder.
  const auto dir = *home / "claude-projects" / std::string(name);
  std::error_code error;
  if (!std::filesystem::exists(dir, error))
    return {};
  std::filesystem::remove_all(dir, error);
  if (error) {
    return std::unexpected(AppError{
        ErrorCode::FilesystemError,
        fmt::format("Failed to remove marketplace dir {}: {}", dir.string(), error.message()),
        std::nullopt, std::nullopt});
  }
  return {};
}

} // namespace desktop::commands
