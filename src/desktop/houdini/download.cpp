#include "desktop/houdini/download.hpp"

#include <system_error>

#include <fmt/core.h>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/api/cloud_reads.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/houdini/md5_file.hpp"
#include "desktop/houdini/stream_download.hpp"
#include "desktop/records/labelled_errors.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"
#include "zel/core/store/path_segment.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sidefx::download";

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

std::string path_text(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

std::optional<std::string> cached_installer(const fs::path& target, const SideFxDownloadInfo& info,
                                            const SideFxProgressSink& sink) {
  std::error_code ec;
  (void)fs::status(target, ec);
  if (ec || !fs::exists(target, ec))
    return std::nullopt;
  emit_download_progress(sink, "verifying", 0, 0, info.size,
                         "Found cached installer, verifying...");
  auto digest = md5_file(target);
  if (!digest) {
    base::log::warn(kTarget, "Failed to hash cached installer at {} ({}); re-downloading",
                    path_text(target), platform::os_error_text(digest.error()));
    return std::nullopt;
  }
  if (*digest != info.hash) {
    base::log::warn(kTarget,
                    "Cached installer at {} has stale MD5 (got {}, expected {}); "
                    "re-downloading",
                    path_text(target), *digest, info.hash);
    return std::nullopt;
  }
  base::log::info(kTarget, "Reusing cached installer at {} (MD5 matches)", path_text(target));
  emit_download_progress(sink, "complete", 100, info.size, info.size, "Using cached installer");
  return path_text(target);
}

double percent(std::uint64_t done, std::uint64_t total) {
  return total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total) * 100.0;
}

constexpr StreamTexts kInstallerTexts{"Download request failed: ",
                                      "Download failed with status ",
                                      "Failed to create download file: ",
                                      "Download stream error: ",
                                      "Failed to write download data: ",
                                      "Failed to flush download file: ",
                                      "Download cancelled"};

std::expected<void, AppError> transfer(const SideFxDownloadInfo& info, const fs::path& target,
                                       const std::atomic<bool>& cancel,
                                       const SideFxProgressSink& sink) {
  StreamOptions options;
  options.md5 = true;
  options.on_progress = [&](std::uint64_t written, std::uint64_t) {
    emit_download_progress(sink, "downloading", percent(written, info.size), written, info.size,
                           std::nullopt);
  };
  auto streamed = stream_to_file(info.download_url, target, cancel, kInstallerTexts, options);
  if (!streamed)
    return std::unexpected(std::move(streamed.error()));
  emit_download_progress(sink, "verifying", 100, streamed->bytes, info.size,
                         "Verifying file integrity...");
  const std::string& digest = *streamed->md5;
  if (digest != info.hash) {
    std::error_code ec;
    fs::remove(target, ec);
    return std::unexpected(
        error(ErrorCode::ValidationError,
              fmt::format("Hash mismatch: expected {}, got {}", info.hash, digest)));
  }
  emit_download_progress(sink, "complete", 100, streamed->bytes, info.size, "Download complete");
  return {};
}

} // namespace

std::string installer_download_id(const InstallerRequest& request) {
  return request.product + "-" + request.version + "-" + request.build;
}

std::string download_link_path(const InstallerRequest& request) {
  return api::sidefx_download_path(request.product, request.version, request.build,
                                   request.platform, request.organization);
}

bool is_safe_download_name(std::string_view name) {
  return zel::core::is_safe_path_segment(name) && name != ".";
}

std::expected<fs::path, AppError> download_installer(const api::ApiClient& api,
                                                     const InstallerRequest& request,
                                                     const std::atomic<bool>& cancel,
                                                     const SideFxProgressSink& sink,
                                                     SideFxDownloadManager& manager) {
  auto info = api::fetch_sidefx_download_info(api, download_link_path(request));
  if (!info)
    return std::unexpected(std::move(info.error()));
  if (!is_safe_download_name(info->filename))
    return std::unexpected(
        error(ErrorCode::ApiError,
              "The service named the installer with an unusable file name: " + info->filename));
  auto dir = environment::downloads_dir();
  if (!dir)
    return std::unexpected(std::move(dir.error()));
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec)
    return std::unexpected(records::failed_to_create_downloads_dir(platform::os_error_text(ec)));
  const fs::path target = *dir / info->filename;

  const auto lock = manager.file_lock(target);
  std::lock_guard hold(*lock);
  if (cached_installer(target, *info, sink))
    return target;
  if (auto done = transfer(*info, target, cancel, sink); !done)
    return std::unexpected(std::move(done.error()));
  return target;
}

std::expected<fs::path, AppError> download_installer_cancellable(const api::ApiClient& api,
                                                                 const InstallerRequest& request,
                                                                 const SideFxProgressSink& sink,
                                                                 SideFxDownloadManager& manager) {
  const CancelFlag cancel = manager.register_download(sink.download_id());
  auto result = download_installer(api, request, *cancel, sink, manager);
  manager.unregister_download(sink.download_id());
  return result;
}

} // namespace desktop::houdini
