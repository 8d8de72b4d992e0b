// An S3-compatible object store on a loopback port, for the presigned uploads: every PUT body is
// read as it arrives, hashed and counted (kept only when asked, so that a large upload costs no
// memory), then answered as the test scripts it. Each upload is logged with its headers.
#pragma once

#include "base/crypto/sha256.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
} // namespace httplib

namespace fakes {

// Header names compare without regard to letter case, as HTTP has them.
struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
  }
};

struct StoredUpload {
  std::string method;
  std::string target;
  // Names compare without regard to case.
  std::multimap<std::string, std::string, HeaderNameLess> headers;
  std::uint64_t size = 0;
  std::string sha256;
  // The bytes, when the store keeps them.
  std::string body;

  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
  std::size_t header_count(const std::string& name) const { return headers.count(name); }
};

class FakeStorage {
public:
  explicit FakeStorage(bool keep_bodies = true);
  ~FakeStorage();
  FakeStorage(const FakeStorage&) = delete;
  FakeStorage& operator=(const FakeStorage&) = delete;

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The status and body of every answer from now on.
  void answer(int status, std::string body = "") {
    std::lock_guard lock(mutex_);
    answer_status_ = status;
    answer_body_ = std::move(body);
  }
  // Holds every upload from now on once `bytes` of its body have arrived, until release(), so
  // that a test sees what the client shows while an upload is under way, however fast the
  // machine would otherwise finish it.
  void hold_after(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    hold_after_ = bytes;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      hold_after_.reset();
    }
    released_.notify_all();
  }
  std::vector<StoredUpload> uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
  }

  // The cloud service's presign answer for an upload to `key` on this store.
  std::string presign_body(const std::string& key, const std::string& required_headers = "") const {
    std::string body = R"({"uploadUrl":")" + url("/bucket/" + key) +
                       R"(?X-Amz-Signature=abc","publicUrl":"https://cdn.example/)" + key +
                       R"(","bucket":"bucket","key":")" + key +
                       R"(","contentType":"application/zip","expiresInSeconds":900)";
    if (!required_headers.empty())
      body += R"(,"requiredHeaders":)" + required_headers;
    return body + "}";
  }

private:
  // A minute at most: the client gives up on an upload that stalls longer.
  void wait_while_held(std::uint64_t received);

  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  const bool keep_bodies_;
  mutable std::mutex mutex_;
  std::vector<StoredUpload> uploads_;
  std::condition_variable released_;
  std::optional<std::uint64_t> hold_after_;
  int answer_status_ = 200;
  std::string answer_body_;
};

} // namespace fakes
