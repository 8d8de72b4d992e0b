#include "desktop/api/types/project_fields.hpp"

#include <fmt/core.h>

#include <string>

namespace desktop {

std::string_view platform_name(Platform platform) {
  switch (platform) {
  case Platform::Macos: return "macos";
  case Platform::Windows: return "windows";
  case Platform::Linux: return "linux";
  }
  return "windows";
}

std::expected<Platform, AppError> parse_project_platform(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  if (folded == "macos")
    return Platform::Macos;
  if (folded == "windows")
    return Platform::Windows;
  if (folded == "linux")
    return Platform::Linux;
  return std::unexpected(AppError{
      ErrorCode::ValidationError,
      fmt::format("Invalid platform '{}' (expected macos | windows | linux)", text), std::nullopt});
}

std::string_view sync_status_name(SyncStatus status) {
  switch (status) {
  case SyncStatus::Synced: return "synced";
  case SyncStatus::Local: return "local";
  case SyncStatus::Modified: return "modified";
  }
  return "local";
}

std::string_view sync_status_label(SyncStatus status) {
  switch (status) {
  case SyncStatus::Synced: return "Synced";
  case SyncStatus::Local: return "Local";
  case SyncStatus::Modified: return "Modified";
  }
  return "Local";
}

} // namespace desktop
