// The small steps of the start-up sequence: the banner, whether this is a fresh install, the
// one-time removal of the legacy library folder, and growing a main window restored smaller
// than its configured minimum.
#pragma once

#include <expected>
#include <functional>
#include <string_view>

#include "desktop/records/app_error.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::shell {

inline constexpr std::string_view kSetupTarget = "brackenfold_desktop_lib::setup";
inline constexpr std::string_view kLibraryDirCleanedKey = "library_dir_cleaned";
inline constexpr std::string_view kAutostartInitializedKey = "autostart_initialized";
inline constexpr std::string_view kLegacyLibraryDirName = "library";
inline constexpr std::string_view kLegacyMarketplaceName = "brackenfold-library";

// "Brackenfold Desktop v0.49.3 starting (target=linux, arch=x86_64)".
void log_start_banner();

// True when projects.db does not exist yet, or its path cannot be resolved. Asked before
// anything touches the database.
bool is_fresh_install();

// Removes a Claude Code marketplace registration by name.
using UnregisterMarketplace = std::function<std::expected<void, AppError>(std::string_view name)>;

// Once per installation: removes `~/.brackenfold/library` and the legacy marketplace, then
// records `library_dir_cleaned`, even when a removal failed, so neither is tried again. Any
// value under the key, whatever its text, means done.
void cleanup_legacy_library(const UnregisterMarketplace& unregister_marketplace);

// Grows the main window to the configured minimum when a restored size is smaller (a
// tolerance of one logical pixel). Main thread.
void clamp_main_window_to_min_size(const webview::AppHandle& app);

} // namespace desktop::shell
