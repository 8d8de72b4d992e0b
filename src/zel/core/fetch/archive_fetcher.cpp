#include "zel/core/fetch/archive_fetcher.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/rename_no_replace.hpp"
#include "zel/core/fetch/extract.hpp"
#include "zel/core/package_http_client.hpp"
#include "zel/core/store/path_segment.hpp"
#include "zel/core/store/staging_path.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/core/tree_hash.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::archive_fetcher";
constexpr std::chrono::seconds kDownloadTimeout{300};
// What each package download reads from its connection at once.
constexpr long kPackageReadBytes = 64L * 1024;

std::string shown(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

// Fetches of one label in this process take turns: they would share the `.part` file, the
// archive and the extraction, and the second finds the first's published folder.
class LabelLocks {
public:
  class Guard {
  public:
    Guard(LabelLocks& locks, std::string label) : locks_(locks), label_(std::move(label)) {
      std::unique_lock lock(locks_.mutex_);
      locks_.released_.wait(lock, [&] { return !locks_.held_.contains(label_); });
      locks_.held_.emplace(label_, true);
    }
    ~Guard() {
      {
        std::lock_guard lock(locks_.mutex_);
        locks_.held_.erase(label_);
      }
      locks_.released_.notify_all();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    LabelLocks& locks_;
    std::string label_;
  };

private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::unordered_map<std::string, bool> held_;
};

LabelLocks& label_locks() {
  static LabelLocks locks;
  return locks;
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

std::string http_error_text(const base::http::HttpError& error) {
  return error.message();
}

// Makes sure `archive` holds the package's archive. Returns the SHA-256 of a file this call
// downloaded and put in place; none when an archive already there (or one put there by a
// concurrent fetch) is used.
std::expected<std::optional<std::string>, ArchiveError>
download_archive(const ArchiveFetcher& fetcher, const std::string& url, const fs::path& archive,
                 const std::string& label, const base::http::Progress& progress,
                 const std::atomic<bool>* cancel) {
  std::error_code ec;
  if (fs::exists(archive, ec)) {
    base::log::debug(kTarget, "Archive already cached at {}", shown(archive));
    return std::nullopt;
  }
  if (ec)
    return std::unexpected(ArchiveError::CacheProbeError{base::fs::IoError::from_code(ec)});

  const fs::path part = fetcher.cache_dir / (label + ".part");
  base::http::Request request;
  request.url = url;
  auto downloaded = fetcher.client.download(request, part, progress, cancel);
  // A download cut off, refused or cancelled leaves nothing in the cache.
  if (!downloaded || !downloaded->response.success())
    remove_quietly(part);
  if (!downloaded) {
    if (const auto* write = downloaded.error().get_if<base::http::FileWriteFailed>())
      return std::unexpected(ArchiveError::WriteError{write->source});
    return std::unexpected(ArchiveError::HttpError{http_error_text(downloaded.error())});
  }
  if (!downloaded->response.success())
    return std::unexpected(ArchiveError::DownloadFailed{
        static_cast<std::uint16_t>(downloaded->response.status), "Failed to download from " + url});

  fs::rename(part, archive, ec);
  if (!ec) {
    base::log::info(kTarget, "Downloaded {} bytes to {}", downloaded->size, shown(archive));
    return std::move(downloaded->sha256);
  }
  const std::error_code rename_error = ec;
  const bool appeared = fs::exists(archive, ec);
  std::error_code ignored;
  fs::remove(part, ignored);
  if (appeared) {
    base::log::debug(kTarget, "Archive appeared concurrently at {}", shown(archive));
    return std::nullopt;
  }
  return std::unexpected(ArchiveError::WriteError{base::fs::IoError::from_code(rename_error)});
}

std::expected<void, ArchiveError> check_label_parts(std::string_view name,
                                                    std::string_view version) {
  std::string flat(name);
  for (char& c : flat)
    if (c == '/')
      c = '-';
  if (!is_safe_path_segment(flat))
    return std::unexpected(
        ArchiveError::InvalidSource{PackageSourceError::InvalidName{std::string(name)}});
  if (!is_safe_path_segment(version))
    return std::unexpected(ArchiveError::InvalidSource{PackageSourceError::InvalidVersion{
        "Version cannot be used in a folder name: " + std::string(version)}});
  return {};
}

} // namespace

std::expected<ArchiveFetcher, ArchiveError>
new_archive_fetcher(fs::path cache_dir, fs::path fetch_dir, std::uint64_t parallel_downloads) {
  for (const fs::path* folder : {&cache_dir, &fetch_dir}) {
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (ec)
      return std::unexpected(ArchiveError::CacheDirectoryError{base::fs::IoError::from_code(ec)});
  }
  base::http::ClientOptions options = package_http_client(kDownloadTimeout);
  options.max_concurrent_requests = static_cast<std::size_t>(parallel_downloads);
  // Packages are archives of a few megabytes, fetched many at once: a buffer of libcurl's
  // installer size for each costs more in memory first touched (a fresh process pays for every
  // page) than its fewer reads save.
  options.download_read_bytes = kPackageReadBytes;
  return ArchiveFetcher{std::move(cache_dir), std::move(fetch_dir),
                        base::http::Client(std::move(options))};
}

std::expected<ArchiveFetcher, ArchiveError>
archive_fetcher_for_store(const StorageManager& store, std::uint64_t parallel_downloads) {
  const fs::path& packages = store.packages_dir();
  const fs::path base =
      packages.empty() || packages == packages.root_path() ? fs::path(".") : packages.parent_path();
  return new_archive_fetcher(base / "cache", base / "fetch", parallel_downloads);
}

std::expected<FetchedPackage, ArchiveError>
fetch_package_archive(const ArchiveFetcher& fetcher, std::string_view name,
                      const PackageSource& source, const base::http::Progress& progress,
                      const std::atomic<bool>* cancel) {
  if (auto checked = check_label_parts(name, source.version); !checked)
    return std::unexpected(checked.error());
  const fs::path install_dir = fetcher_install_dir(fetcher.fetch_dir, name, source.version);
  const std::string label = install_dir.filename().string();
  LabelLocks::Guard turn(label_locks(), install_dir.string());

  std::error_code ec;
  if (fs::exists(install_dir, ec)) {
    base::log::info(kTarget, "Package {} already cached at {}", label, shown(install_dir));
    auto hash = compute_tree_hash_for_fetch(install_dir);
    if (!hash)
      return std::unexpected(hash.error());
    return FetchedPackage{install_dir, std::move(*hash), true};
  }
  if (ec)
    return std::unexpected(ArchiveError::CacheProbeError{base::fs::IoError::from_code(ec)});

  base::log::info(kTarget, "Downloading package from {}", source.url);
  const fs::path archive = fetcher.cache_dir / label;
  auto downloaded = download_archive(fetcher, source.url, archive, label, progress, cancel);
  if (!downloaded)
    return std::unexpected(downloaded.error());

  if (source.checksum) {
    std::string digest;
    if (*downloaded) {
      digest = std::move(**downloaded);
    } else {
      auto hashed = sha256_file_hex(archive);
      if (!hashed)
        return std::unexpected(hashed.error());
      digest = std::move(*hashed);
    }
    if (digest != *source.checksum) {
      std::error_code removal;
      fs::remove(archive, removal);
      if (removal)
        base::log::warn(kTarget, "Failed to remove corrupt archive {}: {}", shown(archive),
                        removal.message());
      return std::unexpected(ArchiveError::ChecksumMismatch{*source.checksum, std::move(digest)});
    }
    base::log::debug(kTarget, "Archive checksum verified for {}", label);
  } else {
    base::log::warn(kTarget, "No registry checksum for {}; installing archive unverified", label);
  }

  // Extracted and hashed under a staging name, then published by one rename: a folder under
  // the label is always complete.
  base::log::info(kTarget, "Extracting package to {}", shown(install_dir));
  const fs::path staging = store_staging_path(fetcher.fetch_dir);
  if (auto extracted = extract_archive(archive, staging); !extracted) {
    remove_quietly(staging);
    return std::unexpected(extracted.error());
  }
  auto hash = compute_tree_hash_for_fetch(staging);
  if (!hash) {
    remove_quietly(staging);
    return std::unexpected(hash.error());
  }
  if (std::error_code published = platform::rename_no_replace(staging, install_dir); published) {
    remove_quietly(staging);
    if (published != std::errc::file_exists && published != std::errc::directory_not_empty)
      return std::unexpected(ArchiveError::io_error(base::fs::IoError::from_code(published)));
    // Another process published the same version first; its folder is used.
    hash = compute_tree_hash_for_fetch(install_dir);
    if (!hash)
      return std::unexpected(hash.error());
  }

  std::error_code removal;
  fs::remove(archive, removal);
  if (removal)
    base::log::warn(kTarget, "Failed to clean up archive file: {}", removal.message());
  return FetchedPackage{install_dir, std::move(*hash), false};
}

} // namespace zel::core
