#include "desktop/claude/project_marketplace.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "desktop/api/slug.hpp"
#include "desktop/claude/claude_registry.hpp"
#include "desktop/environment/env.hpp"

namespace desktop::claude {

std::string project_marketplace_name(std::string_view scope, std::string_view project_name) {
  return fmt::format("brackenfold-{}-{}", api::slugify(scope), api::slugify(project_name));
}

namespace {

namespace fs = std::filesystem;

// Beside the marketplace's own files, the id of the project that owns the folder.
constexpr std::string_view kOwnerFile = ".brackenfold-project";

std::optional<std::string> folder_owner(const fs::path& folder) {
  std::ifstream in(folder / kOwnerFile, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string id((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return id;
}

std::string numbered(std::string_view base, int n) {
  return n == 1 ? std::string(base) : fmt::format("{}-{}", base, n);
}

// Generous: a clash needs that many projects whose names all slug alike.
constexpr int kMaxNumbered = 1000;

} // namespace

std::expected<std::string, AppError> owned_marketplace_name(std::string_view scope,
                                                            std::string_view project_name,
                                                            std::string_view project_id) {
  const std::string base = project_marketplace_name(scope, project_name);
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  const fs::path root = *home / "claude-projects";
  for (int n = 1; n <= kMaxNumbered; ++n) {
    const std::string name = numbered(base, n);
    std::error_code ec;
    if (!fs::exists(root / name, ec))
      return name;
    // A folder without an owner predates ownership: the first project to ask takes it.
    const auto owner = folder_owner(root / name);
    if (!owner || *owner == project_id)
      return name;
  }
  return std::unexpected(AppError{ErrorCode::FilesystemError,
                                  fmt::format("No free Claude marketplace name for {}", base),
                                  std::nullopt, std::nullopt});
}

std::expected<void, AppError> claim_marketplace_folder(const fs::path& folder,
                                                       std::string_view project_id) {
  if (auto written = environment::atomic_write(folder / kOwnerFile, project_id); !written) {
    return std::unexpected(
        AppError{ErrorCode::FilesystemError,
                 fmt::format("Failed to write {}: {}", (folder / kOwnerFile).string(),
                             written.error().message()),
                 std::nullopt, std::nullopt});
  }
  return {};
}

std::optional<std::string> find_owned_marketplace(std::string_view scope,
                                                  std::string_view project_name,
                                                  std::string_view project_id) {
  const std::string base = project_marketplace_name(scope, project_name);
  auto home = environment::app_home_dir();
  if (!home)
    return std::nullopt;
  const fs::path root = *home / "claude-projects";
  std::optional<std::string> unowned;
  for (int n = 1; n <= kMaxNumbered; ++n) {
    const std::string name = numbered(base, n);
    std::error_code ec;
    if (!fs::exists(root / name, ec)) {
      if (n > 1)
        break;
      // No project holds the plain name: a registration left under it can only be this one's.
      unowned = name;
      continue;
    }
    const auto owner = folder_owner(root / name);
    if (owner && *owner == project_id)
      return name;
    if (!owner && n == 1)
      unowned = name;
  }
  return unowned;
}

std::expected<void, AppError> remove_project_marketplace(std::string_view name) {
  if (auto unregistered = unregister_claude_marketplace(name); !unregistered)
    return unregistered;
  auto home = environment::app_home_dir();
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

} // namespace desktop::claude
