// The client's inner steps: one request-response exchange on a libcurl handle, without
// following redirects (the client does that itself, to check each new URL and keep
// credentials with their origin), and the file a download is written to. Only the client's
// own files include this.
#pragma once

#include "base/fs/io_op.hpp"
#include "base/http/client.hpp"
#include "platform/unique_fd.hpp"

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace base::http::detail {

// A libcurl easy handle (curl's CURL), kept opaque here.
using EasyHandle = void;

void global_init();
EasyHandle* new_handle();
void release_handle(EasyHandle* handle);

// What a body writer wants after a piece: more, nothing more but the exchange is fine (the
// response is returned as it stands), or a stop that fails the exchange as cancelled.
enum class Take { More, Enough, Stop };
// Receives the final response's body with its status and headers.
using BodyWriter =
    std::function<Take(int status, const Headers& headers, std::span<const char> piece)>;

// One exchange: what is sent.
struct Hop {
  std::string method;
  std::string url;
  Headers headers;
  std::string body;
  // The request's streamed body or form parts, which outlive the exchange; none when empty.
  const BodyStream* stream = nullptr;
  const std::vector<FormPart>* form = nullptr;
};

struct HopSettings {
  const ClientOptions& options;
  // What is left of the whole-request time-out, none without one.
  std::optional<std::chrono::milliseconds> time_left;
  // Fails the exchange once nothing has moved for this long; none without such a limit.
  std::optional<std::chrono::milliseconds> stall_limit = {};
  bool follow_redirects = true;
  // No compressed bodies asked for: the bytes as the server has them.
  bool raw_body = false;
  const BodyWriter& writer;
  const Progress* progress = nullptr;
  const std::atomic<bool>* cancel = nullptr;
};

struct HopOutcome {
  int status = 0;
  Headers headers;
  // Set when the response is a redirect to follow (its body was dropped).
  std::optional<std::string> redirect_to = {};
};

std::expected<HopOutcome, HttpError> perform_hop(EasyHandle* handle, const Hop& hop,
                                                 const HopSettings& settings);

// The file of a download: opened at the first piece, every piece written whole and hashed.
class FileWriter {
public:
  explicit FileWriter(std::filesystem::path path);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // False after a failure, which failure() then holds.
  bool write(std::span<const char> piece);
  const std::optional<base::fs::IoError>& failure() const { return failure_; }

  struct Written {
    std::uint64_t size = 0;
    std::string sha256;
  };
  // Creates the file when no piece came, syncs and closes it.
  std::expected<Written, base::fs::IoError> finish();

private:
  bool open();

  std::filesystem::path path_;
  platform::UniqueFd fd_;
  struct Hash;
  std::unique_ptr<Hash> hash_;
  std::uint64_t size_ = 0;
  std::optional<base::fs::IoError> failure_;
};

} // namespace base::http::detail
