// The archive fetcher: one package version's archive downloaded into the cache folder (or
// reused from it), checked against its SHA-256, extracted and published as
// `<fetch_dir>/<label>`, with a content hash of the result. The archive streams to disk while
// it is hashed, and at most `parallel_downloads` downloads of the fetcher and its copies run
// at once.
#pragma once

#include "base/http/client.hpp"
#include "zel/core/error/archive_error.hpp"
#include "zel/core/fetch/package_source.hpp"

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zel::core {

struct StorageManager;

// The configuration's default for `parallel_downloads`.
inline constexpr std::uint64_t kDefaultParallelDownloads = 8;

// Cheap to copy: copies share the HTTP client, its connections and its download limit.
struct ArchiveFetcher {
  std::filesystem::path cache_dir; // downloaded archives and their `.part` files
  std::filesystem::path fetch_dir; // one folder per fetched package version
  base::http::Client client;
};

struct FetchedPackage {
  std::filesystem::path install_dir; // <fetch_dir>/<label>
  std::string tree_hash;             // compute_tree_hash of install_dir
  bool cached = false;               // install_dir was there already
};

// Creates both folders (cache first); `parallel_downloads` of 0 sets no bound.
std::expected<ArchiveFetcher, ArchiveError>
new_archive_fetcher(std::filesystem::path cache_dir, std::filesystem::path fetch_dir,
                    std::uint64_t parallel_downloads = kDefaultParallelDownloads);

// The folders `cache` and `fetch` beside the store's packages folder (under "." when that
// folder has no parent).
std::expected<ArchiveFetcher, ArchiveError>
archive_fetcher_for_store(const StorageManager& store,
                          std::uint64_t parallel_downloads = kDefaultParallelDownloads);

// Blocks; run it on the blocking pool. Only a completely extracted and hashed folder is ever
// published under its label, so an existing one is a cache hit. The name and version must
// each stay within one folder name (`InvalidSource` otherwise, before anything is touched).
// `progress` sees the download's bytes; `cancel` stops a download.
std::expected<FetchedPackage, ArchiveError>
fetch_package_archive(const ArchiveFetcher& fetcher, std::string_view name,
                      const PackageSource& source, const base::http::Progress& progress = {},
                      const std::atomic<bool>* cancel = nullptr);

} // namespace zel::core
