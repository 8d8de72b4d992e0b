#include "zel/core/fetch/archive_fetcher.hpp"

#include "base/archive/archive_builders.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/http_server.hpp"
#include "fakes/sha256_hex.hpp"
#include "fakes/test_folder.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/core/tree_hash.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <thread>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
using archive_test::TarItem;
using base::log::Level;

constexpr std::string_view kTarget = "zel_core::archive_fetcher";

std::string as_text(const archive_test::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class Fetcher : public testing::Test {
protected:
  fakes::TestFolder folder_{"fetcher_"};
  fs::path root_ = folder_.path();
  fakes::HttpServer server_;
  fakes::CapturingLog log_;
  std::string package_ =
      as_text(archive_test::build_tar_gz({{.name = "tools/zel.toml", .content = "[package]\n"},
                                          {.name = "tools/otls/a.hda", .content = "hda"}}));

  ArchiveFetcher fetcher(std::uint64_t parallel = kDefaultParallelDownloads) {
    auto made = new_archive_fetcher(root_ / "cache", root_ / "fetch", parallel);
    EXPECT_TRUE(made);
    return std::move(*made);
  }
  std::string serve(const std::string& path, std::string body) {
    server_.route(
        path, {.status = 200, .body = std::move(body), .content_type = "application/octet-stream"});
    return server_.url(path);
  }
  std::vector<std::string> logged(Level level) const { return log_.messages(level, kTarget); }
};

TEST_F(Fetcher, DownloadsChecksExtractsAndThenReusesTheFolder) {
  const std::string url = serve("/dl/tools.tar.gz", package_);
  ArchiveFetcher f = fetcher();
  const PackageSource source{url, "1.2.0", fakes::sha256_hex(package_)};
  auto fetched = fetch_package_archive(f, "acme/tools", source);
  ASSERT_TRUE(fetched) << fetched.error().message();
  const fs::path folder = root_ / "fetch" / "acme-tools-1.2.0";
  EXPECT_EQ(fetched->install_dir, folder);
  EXPECT_FALSE(fetched->cached);
  EXPECT_EQ(fakes::read_file(folder / "otls" / "a.hda"), "hda");
  EXPECT_EQ(fetched->tree_hash, *compute_tree_hash(folder));
  // The archive and its `.part` are gone; only the published folder stays.
  EXPECT_TRUE(fs::is_empty(root_ / "cache"));
  EXPECT_EQ(fakes::names_in(root_ / "fetch"), std::vector<std::string>{"acme-tools-1.2.0"});
  EXPECT_EQ(
      logged(Level::Info),
      (std::vector<std::string>{"Downloading package from " + url,
                                "Downloaded " + std::to_string(package_.size()) + " bytes to " +
                                    (root_ / "cache" / "acme-tools-1.2.0").string(),
                                "Extracting package to " + folder.string()}));
  EXPECT_EQ(logged(Level::Debug),
            std::vector<std::string>{"Archive checksum verified for acme-tools-1.2.0"});
  const auto request = server_.requests().at(0);
  EXPECT_EQ(request.header("User-Agent"), "zel/0.31.1");

  auto again = fetch_package_archive(f, "acme/tools", source);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  EXPECT_EQ(again->tree_hash, fetched->tree_hash);
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(logged(Level::Info).back(),
            "Package acme-tools-1.2.0 already cached at " + folder.string());
}

TEST_F(Fetcher, AnArchiveInTheCacheIsNotDownloadedAgain) {
  ArchiveFetcher f = fetcher();
  fakes::HttpServer unused;
  std::ofstream(root_ / "cache" / "acme-tools-1.0", std::ios::binary) << package_;
  auto fetched = fetch_package_archive(f, "acme/tools", {unused.url("/x"), "1.0", std::nullopt});
  ASSERT_TRUE(fetched) << fetched.error().message();
  EXPECT_TRUE(unused.requests().empty());
  EXPECT_EQ(logged(Level::Debug),
            std::vector<std::string>{"Archive already cached at " +
                                     (root_ / "cache" / "acme-tools-1.0").string()});
  EXPECT_EQ(logged(Level::Warn),
            std::vector<std::string>{"No registry checksum for acme-tools-1.0; installing archive "
                                     "unverified"});
  EXPECT_FALSE(fs::exists(root_ / "cache" / "acme-tools-1.0"));
}

TEST_F(Fetcher, FailuresNameTheirCauseAndPublishNothing) {
  ArchiveFetcher f = fetcher();
  const std::string evil = as_text(archive_test::build_tar_gz(
      {{.name = "zel.toml", .content = "x"}, {.name = "../evil.txt", .content = "escaped"}}));
  const std::string evil_url = serve("/evil.tar.gz", evil);
  const std::string good_url = serve("/good.tar.gz", package_);
  const std::string wrong = std::string(64, '0');

  struct Case {
    std::string name;
    PackageSource source;
    std::string message;
    bool archive_kept;
  };
  const std::vector<Case> cases = {
      {"acme/missing",
       {server_.url("/nothing"), "1", std::nullopt},
       "Failed to download archive: HTTP 404 - Failed to download from " + server_.url("/nothing"),
       false},
      {"acme/tools",
       {good_url, "1", wrong},
       "Checksum mismatch: expected " + wrong + ", got " + fakes::sha256_hex(package_),
       false},
      {"acme/evil",
       {evil_url, "1", std::nullopt},
       "Archive contains path traversal attempt: ../evil.txt",
       true},
      {"acme/../x",
       {good_url, "1", std::nullopt},
       "Invalid package source: Invalid package name: acme/../x",
       false},
      {"acme/tools",
       {good_url, "../1", std::nullopt},
       "Invalid package source: Invalid version: Version cannot be used in a folder name: ../1",
       false},
  };
  for (const Case& c : cases) {
    auto fetched = fetch_package_archive(f, c.name, c.source);
    ASSERT_FALSE(fetched) << c.message;
    EXPECT_EQ(fetched.error().message(), c.message);
    EXPECT_TRUE(fs::is_empty(root_ / "fetch")) << c.message;
    EXPECT_EQ(!fs::is_empty(root_ / "cache"), c.archive_kept) << c.message;
    fs::remove_all(root_ / "cache");
    fs::create_directories(root_ / "cache");
  }
  EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
  EXPECT_FALSE(fs::exists(root_ / "fetch" / "evil.txt"));

  // A body cut off half way leaves no partial download in the cache.
  server_.route("/cut.tar.gz", {.status = 200,
                                .body = package_,
                                .content_type = "application/octet-stream",
                                .cut_after = package_.size() / 2});
  auto cut = fetch_package_archive(f, "acme/cut", {server_.url("/cut.tar.gz"), "1", std::nullopt});
  ASSERT_FALSE(cut);
  EXPECT_TRUE(cut.error().message().starts_with("HTTP request failed: ")) << cut.error().message();
  EXPECT_TRUE(fs::is_empty(root_ / "cache")) << "no .part file is left";
  EXPECT_TRUE(fs::is_empty(root_ / "fetch"));
}

TEST_F(Fetcher, DownloadsAtOnceStayWithinTheLimitAndOneLabelIsFetchedOnce) {
  for (int i = 0; i < 6; ++i)
    server_.route("/slow/" + std::to_string(i), {.status = 200,
                                                 .body = package_,
                                                 .content_type = "application/octet-stream",
                                                 .delay = std::chrono::milliseconds(150)});
  ArchiveFetcher f = fetcher(2);
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      ArchiveFetcher copy = f;
      if (!fetch_package_archive(copy, "acme/p" + std::to_string(i),
                                 {server_.url("/slow/" + std::to_string(i)), "1", std::nullopt}))
        ++failures;
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(server_.max_in_flight(), 2);

  threads.clear();
  server_.clear_requests();
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      if (!fetch_package_archive(f, "acme/same", {server_.url("/slow/0"), "1", std::nullopt}))
        ++failures;
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(Fetcher, StoreFetchersLiveBesideThePackagesFolder) {
  auto check = [](const fs::path& packages, const fs::path& base) {
    StorageManager store{config::StorageConfig{"", "", packages, ""}};
    auto f = archive_fetcher_for_store(store);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->cache_dir, base / "cache");
    EXPECT_EQ(f->fetch_dir, base / "fetch");
  };
  check(root_ / "home" / "packages", root_ / "home");
  fs::create_directories(root_);
  const fs::path here = fs::current_path();
  fs::current_path(root_);
  check("packages", "");
  check("/", ".");
  fs::current_path(here);

  std::ofstream(root_ / "blocker") << "a file";
  auto blocked = new_archive_fetcher(root_ / "blocker" / "cache", root_ / "fetch-unmade");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(), "Failed to create cache directory: Not a directory");
  EXPECT_FALSE(fs::exists(root_ / "fetch-unmade"));
}

} // namespace
} // namespace zel::core
