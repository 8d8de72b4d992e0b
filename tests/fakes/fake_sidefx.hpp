// SideFX's side of the fake cloud service: the build catalogue (/v1/houdini/builds), download
// links (/v1/houdini/download-url) and the files behind them, an installer archive holding the
// stand-in installer script (tests/fakes/houdini/houdini.install) and debug-symbol zips. Test
// programs that use it define BF_FAKE_HOUDINI_DIR as that folder.
#pragma once

#include "base/crypto/sha256.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/files.hpp"
#include "fakes/tar_gz.hpp"
#include "platform/host.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

struct FakeBuild {
  std::string build;
  std::string release = "gold";
  std::string date = "2025-01-01";
  std::string status = "good";
};

class FakeSideFx {
public:
  explicit FakeSideFx(FakeCloud& cloud) : cloud_(cloud) {
    cloud_.answer_with("/v1/houdini/builds", [listing = listing_](const LoggedRequest&) {
      std::lock_guard lock(listing->mutex);
      return FakeCloud::json(200, listing->catalogue.dump());
    });
    cloud_.answer_with("/v1/houdini/download-url",
                       [listing = listing_](const LoggedRequest& request) {
                         const std::string key = query_value(request.target, "version") + "." +
                                                 query_value(request.target, "build");
                         std::lock_guard lock(listing->mutex);
                         const auto found = listing->links.find(key);
                         if (found == listing->links.end())
                           return FakeCloud::json(404, R"({"error":"no such build"})");
                         return FakeCloud::json(200, found->second.dump());
                       });
  }

  std::string platform() const { return std::string(platform::host().sidefx_build_platform); }

  // The catalogue: series key to builds, in the service's order.
  void list(const std::map<std::string, std::vector<FakeBuild>>& series) {
    nlohmann::json versions = nlohmann::json::object();
    for (const auto& [key, builds] : series) {
      nlohmann::json list = nlohmann::json::array();
      for (const auto& b : builds)
        list.push_back(
            {{"build", b.build}, {"date", b.date}, {"release", b.release}, {"status", b.status}});
      versions[key] = {{"pythonVersion", "3.11"}, {"builds", list}};
    }
    std::lock_guard lock(listing_->mutex);
    listing_->catalogue = {
        {"versions", versions}, {"platform", platform()}, {"cachedAt", "2025-01-02"}};
  }

  // The installer archive of `version_key`.`build` (the stand-in script and its version), its
  // link with the archive's MD5, and the file's route. Returns the archive's file name.
  std::string publish_installer(const std::string& version_key, const std::string& build,
                                std::optional<std::string> hash = std::nullopt) {
    const std::string full = version_key + "." + build;
    const std::string name = "houdini-" + full + "-" + platform() + ".tar.gz";
    const std::string bytes = installer_archive(full);
    serve("/files/" + name, bytes);
    link(version_key, build,
         {{"filename", name},
          {"download_url", cloud_.origin() + "/files/" + name},
          {"hash", hash.value_or(md5_hex(bytes))},
          {"size", bytes.size()}});
    return name;
  }

  // A debug-symbol zip for `version_key`.`build`, served beside its installer's link.
  void publish_symbols(const std::string& version_key, const std::string& build,
                       const std::string& zip_bytes) {
    const std::string path = "/files/houdini-" + version_key + "." + build + "-pdb.zip";
    serve(path, zip_bytes);
    std::lock_guard lock(listing_->mutex);
    listing_->links[version_key + "." + build]["pdb_download_url"] = cloud_.origin() + path;
  }

  // The link the service gives for the build, as a whole object.
  void link(const std::string& version_key, const std::string& build, nlohmann::json body) {
    std::lock_guard lock(listing_->mutex);
    listing_->links[version_key + "." + build] = std::move(body);
  }

  // Serves `bytes` at `path` of the fake service.
  void serve(const std::string& path, const std::string& bytes) {
    ScriptedAnswer file{200, bytes, "application/octet-stream"};
    if (trickle_) {
      file.chunked = true;
      file.chunk_size = trickle_->chunk;
      file.chunk_delay = trickle_->delay;
    }
    cloud_.answer(path, std::move(file));
  }

  // Files published from now on trickle out, `chunk` bytes every `delay`, and installer
  // archives carry `padding` more bytes, so that a download lasts long enough to be cancelled.
  void trickle(std::size_t chunk, std::chrono::milliseconds delay, std::size_t padding) {
    trickle_ = Trickle{chunk, delay};
    padding_ = padding;
  }

  // How often a file route was fetched.
  std::size_t fetches(const std::string& path) const { return cloud_.requests_to(path).size(); }

  static std::string md5_hex(const std::string& bytes) {
    return base::crypto::to_hex(base::crypto::md5(bytes));
  }

  // The installer archive as SideFX packs it: one folder holding houdini.install. Made once per
  // version, so that every call gives the same bytes.
  std::string installer_archive(const std::string& full_version) {
    std::lock_guard lock(mutex_);
    if (auto made = archives_.find(full_version); made != archives_.end())
      return made->second;
    const std::string folder = "houdini-" + full_version + "-" + platform() + "/";
    const auto archive =
        std::filesystem::temp_directory_path() /
        ("fake-houdini-" + full_version + "-" + std::to_string(::getpid()) + ".tar.gz");
    const std::string script =
        read_file(std::filesystem::path(BF_FAKE_HOUDINI_DIR) / "houdini.install");
    std::vector<TarEntrySpec> entries{{folder, "dir", "", 0755},
                                      {folder + "houdini.install", "file", script, 0755},
                                      {folder + "version", "file", full_version, 0644}};
    if (padding_ > 0)
      entries.push_back({folder + "payload", "file", padding_text(padding_), 0644});
    write_tar_gz(archive, entries);
    std::string bytes = read_file(archive);
    std::filesystem::remove(archive);
    archives_[full_version] = bytes;
    return bytes;
  }

private:
  struct Trickle {
    std::size_t chunk;
    std::chrono::milliseconds delay;
  };

  // Hexadecimal digits that gzip cannot squeeze much below half their size.
  static std::string padding_text(std::size_t size) {
    std::string text(size, '0');
    std::uint32_t state = 2463534242u;
    for (char& c : text) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      c = "0123456789abcdef"[state & 15u];
    }
    return text;
  }

  static std::string query_value(const std::string& target, const std::string& key) {
    const auto query = target.find('?');
    if (query == std::string::npos)
      return {};
    std::size_t start = query + 1;
    while (start < target.size()) {
      auto end = target.find('&', start);
      if (end == std::string::npos)
        end = target.size();
      const std::string pair = target.substr(start, end - start);
      if (pair.starts_with(key + "="))
        return pair.substr(key.size() + 1);
      start = end + 1;
    }
    return {};
  }

  // What the service's answers read. The fake service keeps its handlers, and so this, after
  // the object is gone: a handler still running then reads what it always did.
  struct Listing {
    std::mutex mutex;
    nlohmann::json catalogue = {
        {"versions", nlohmann::json::object()}, {"platform", ""}, {"cachedAt", ""}};
    std::map<std::string, nlohmann::json> links;
  };

  FakeCloud& cloud_;
  std::shared_ptr<Listing> listing_ = std::make_shared<Listing>();
  mutable std::mutex mutex_;
  std::map<std::string, std::string> archives_;
  std::optional<Trickle> trickle_;
  std::size_t padding_ = 0;
};

} // namespace fakes
