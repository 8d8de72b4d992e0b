// Fetching a SideFX Houdini installer into the app's `downloads` folder and proving it intact
// by its MD5 before anyone runs it: an installer already there is reused while its digest
// matches; otherwise it is streamed to disk, hashed on the way, with throttled progress and a
// cancel checked between chunks.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/api/api_client.hpp"
#include "desktop/houdini/download_manager.hpp"
#include "desktop/houdini/progress.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::houdini {

struct InstallerRequest {
  std::string product;
  std::string version;
  std::string build;
  std::string platform; // SideFX platform id
  std::optional<std::string> organization;
};

// "{product}-{version}-{build}", the id of an installer download.
std::string installer_download_id(const InstallerRequest& request);

// The download-link path: product, version, build and platform, each percent-encoded, and the
// organization unless it is absent, empty or "personal".
std::string download_link_path(const InstallerRequest& request);

// Whether the service's file name is one plain name that stays inside the downloads folder.
bool is_safe_download_name(std::string_view name);

// The steps after registration: the link, the cached installer, the transfer, the digest.
// Reports go to `sink`; `manager` keeps two downloads of one file apart. Returns the
// installer's path.
std::expected<std::filesystem::path, AppError> download_installer(const api::ApiClient& api,
                                                                  const InstallerRequest& request,
                                                                  const std::atomic<bool>& cancel,
                                                                  const SideFxProgressSink& sink,
                                                                  SideFxDownloadManager& manager);

// The whole download: registers it with `manager` under the sink's id (so that it can be
// cancelled), runs the steps and unregisters on every path.
std::expected<std::filesystem::path, AppError>
download_installer_cancellable(const api::ApiClient& api, const InstallerRequest& request,
                               const SideFxProgressSink& sink, SideFxDownloadManager& manager);

} // namespace desktop::houdini
