// Field forms shared by the project records: the project's operating-system platform and the
// sync state of a personal project, with their text forms.
#pragma once

#include <expected>
#include <string_view>

#include "base/codec/descriptor.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop {

enum class Platform { Macos, Windows, Linux };

// "macos", "windows", "linux".
std::string_view platform_name(Platform platform);

// ASCII letters are folded to lower case, nothing else is changed; then the text must be one
// of the three names. Otherwise a validation_error "Invalid platform '{}' (expected macos |
// windows | linux)" quoting the text as given.
std::expected<Platform, AppError> parse_project_platform(std::string_view text);

enum class SyncStatus { Synced, Local, Modified };

// "synced", "local", "modified".
std::string_view sync_status_name(SyncStatus status);
// "Synced", "Local", "Modified": the form log lines show.
std::string_view sync_status_label(SyncStatus status);

// Platform reads from a string only, folding case as parse_project_platform does, and fails
// with its message; SyncStatus is written only.
const base::codec::EnumDesc& describe(base::codec::Tag<Platform>);
const base::codec::EnumDesc& describe(base::codec::Tag<SyncStatus>);

} // namespace desktop
