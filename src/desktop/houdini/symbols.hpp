// Debug symbols of an installed Houdini build: SideFX's separate symbols archive, downloaded
// into the app's `downloads` folder and unpacked over the install (entries that would land
// outside it are skipped), then removed.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/api/api_client.hpp"
#include "desktop/houdini/download_manager.hpp"
#include "desktop/houdini/progress.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::houdini {

// An archive entry's stored name as a path relative to the install, with "/" and "\" both
// separating, drive, share and root prefixes dropped, "." dropped and ".." taking back a part;
// none for a name with NUL, one that climbs above the install, or one that names no file.
std::optional<std::filesystem::path> symbols_entry_path(std::string_view stored_name);

// Unpacks every entry into the install root: folders made, files written over what is there.
// Returns the number of files written. Blocking.
std::expected<std::uint64_t, AppError> extract_symbols_archive(const std::filesystem::path& archive,
                                                               const std::filesystem::path& root);

// The download and the unpacking into `root`, with reports through `sink` (whose id is
// "symbols-{version}-{build}") and the cancel flag registered under that id by the caller.
std::expected<void, AppError>
install_symbols(const api::ApiClient& api, std::string_view version, std::string_view build,
                const std::optional<std::string>& organization, const std::filesystem::path& root,
                const std::atomic<bool>& cancel, const SideFxProgressSink& sink);

// The symbols of the installed `version`.`build`: checks, registration with the download
// manager, the operation with reports through `deliver`, and the unregistration on every path.
std::expected<void, AppError> install_build_symbols(const api::ApiClient& api,
                                                    SideFxDownloadManager& manager,
                                                    std::string version, std::string build,
                                                    std::optional<std::string> organization,
                                                    SideFxProgressSink::Deliver deliver);

} // namespace desktop::houdini
