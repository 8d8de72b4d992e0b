// The stand-in for uv (tests/fakes/uv/uv, a Python program that builds real environments with
// this host's python3) and the release server that hands it out packed as the real release
// asset with its ".sha256", on loopback. Test programs that use it define BF_FAKE_UV as the
// program's path.
#pragma once

#include "base/archive/archive_builders.hpp"
#include "base/crypto/sha256.hpp"
#include "fakes/http_server.hpp"
#include "fakes/scoped_env.hpp"
#include "platform/host.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fakes {

inline std::string read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string fake_uv_program() {
  return read_file_bytes(BF_FAKE_UV);
}

// The fake uv packed as this host's release asset, beside `uvx` as the real one has it.
inline std::string fake_uv_asset(const std::string& program = fake_uv_program()) {
  const std::string folder = "uv-x86_64-unknown-linux-gnu/";
  const auto bytes = archive_test::build_tar_gz({
      {.name = folder, .type = '5'},
      {.name = folder + "uvx", .content = "#!/bin/sh\nexit 0\n"},
      {.name = folder + "uv", .content = program},
  });
  return std::string(bytes.begin(), bytes.end());
}

inline std::string sha256_file_of(const std::string& asset, const std::string& name) {
  return base::crypto::to_hex(base::crypto::sha256(asset)) + " *" + name + "\n";
}

// A loopback release host serving the fake uv, which the program's downloads are pointed at
// (BF_UV_RELEASE_ORIGIN) for the life of the object.
class FakeUvRelease {
public:
  FakeUvRelease() : origin_("BF_UV_RELEASE_ORIGIN", server.origin()) {
    const std::string asset = fake_uv_asset();
    publish(asset, sha256_file_of(asset, asset_name()));
  }

  static std::string asset_name() { return std::string(platform::host().uv_archive_name); }
  static std::string asset_path() {
    return "/astral-sh/uv/releases/download/0.5.9/" + asset_name();
  }

  void publish(const std::string& asset, const std::string& checksum_file, int status = 200) {
    server.route(asset_path(),
                 {.status = status, .body = asset, .content_type = "application/octet-stream"});
    server.route(asset_path() + ".sha256", {.body = checksum_file, .content_type = "text/plain"});
  }

  int asset_requests() const {
    int count = 0;
    for (const auto& request : server.requests())
      count += request.path == asset_path();
    return count;
  }

  HttpServer server;

private:
  ScopedEnv origin_;
};

struct UvRun {
  std::vector<std::string> args;
  std::map<std::string, std::string> env; // the UV_* variables
};

// What the fake uv reads (FAKE_UV_LOG, FAKE_UV_INDEX) for the life of the object.
class FakeUvScript {
public:
  FakeUvScript(const std::filesystem::path& folder, const nlohmann::json& index)
      : log_path_(folder / "uv-runs.jsonl"), index_path_(folder / "uv-index.json"),
        log_("FAKE_UV_LOG", log_path_.string()), index_("FAKE_UV_INDEX", index_path_.string()) {
    std::filesystem::create_directories(folder);
    std::ofstream(index_path_) << index.dump();
  }

  std::vector<UvRun> runs() const {
    std::vector<UvRun> out;
    std::ifstream in(log_path_);
    for (std::string line; std::getline(in, line);) {
      const auto json = nlohmann::json::parse(line);
      out.push_back({json["args"].get<std::vector<std::string>>(),
                     json["env"].get<std::map<std::string, std::string>>()});
    }
    return out;
  }
  void clear_runs() const { std::filesystem::remove(log_path_); }

private:
  std::filesystem::path log_path_;
  std::filesystem::path index_path_;
  ScopedEnv log_;
  ScopedEnv index_;
};

} // namespace fakes
