#include "desktop/records/project_fields.hpp"

#include <string>

#include <fmt/format.h>

#include "base/codec/codec.hpp"

namespace desktop {

namespace {

std::string invalid_platform_message(std::string_view given) {
  return fmt::format("Invalid platform '{}' (expected macos | windows | linux)", given);
}

} // namespace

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
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  if (folded == "macos")
    return Platform::Macos;
  if (folded == "windows")
    return Platform::Windows;
  if (folded == "linux")
    return Platform::Linux;
  return std::unexpected(
      AppError{ErrorCode::ValidationError, invalid_platform_message(text), std::nullopt});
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

const base::codec::EnumDesc& describe(base::codec::Tag<Platform>) {
  static const base::codec::EnumDesc desc = [] {
    base::codec::EnumDesc d = base::codec::enumeration<Platform>(
        "Platform",
        {{Platform::Macos, "macos"}, {Platform::Windows, "windows"}, {Platform::Linux, "linux"}},
        "brackenfold_desktop_lib::commands::project");
    d.string_only = true;
    d.fold_case = true;
    d.unknown_message = invalid_platform_message;
    return d;
  }();
  return desc;
}

const base::codec::EnumDesc& describe(base::codec::Tag<SyncStatus>) {
  static const base::codec::EnumDesc desc = base::codec::enumeration<SyncStatus>(
      "SyncStatus",
      {{SyncStatus::Synced, "synced", " Local copy matches the server"},
       {SyncStatus::Local, "local", " Local only, not yet on the server"},
       {SyncStatus::Modified, "modified", " Changed locally, queued for the next push"}},
      "brackenfold_desktop_lib::commands::project");
  return desc;
}

} // namespace desktop
