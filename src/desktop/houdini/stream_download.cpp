#include "desktop/houdini/stream_download.hpp"

#include <charconv>
#include <chrono>
#include <system_error>

#include "base/http/client.hpp"
#include "desktop/api/http.hpp"
#include "desktop/houdini/download_file.hpp"
#include "platform/os_error.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kProgressInterval{100};

AppError error(ErrorCode code, std::string_view text, std::string_view detail = {}) {
  return AppError{code, std::string(text) + std::string(detail), std::nullopt};
}

std::uint64_t content_length(const base::http::Headers& headers) {
  const auto value = base::http::find_header(headers, "content-length");
  std::uint64_t length = 0;
  if (value)
    std::from_chars(value->data(), value->data() + value->size(), length);
  return length;
}

} // namespace

std::expected<Streamed, AppError> stream_to_file(const std::string& url, const fs::path& target,
                                                 const std::atomic<bool>& cancel,
                                                 const StreamTexts& texts,
                                                 const StreamOptions& options) {
  base::http::ClientOptions client_options;
  client_options.connect_timeout = std::chrono::seconds(30);
  client_options.timeout = std::chrono::milliseconds(0);
  client_options.accept_compressed = false;
  const base::http::Client client(client_options);

  DownloadFile file(options.md5);
  Streamed streamed;
  int status = 0;
  bool cancelled = false;
  std::optional<std::error_code> create_failure;
  std::optional<std::error_code> write_failure;
  auto last_emit = Clock::now();

  const auto sink = [&](const base::http::ResponseHead& head, std::span<const char> piece) {
    status = head.status;
    if (head.status < 200 || head.status > 299)
      return true; // an error answer's body is read and dropped
    if (cancel.load()) {
      cancelled = true;
      return false;
    }
    if (!file.is_open()) {
      streamed.content_length = content_length(head.headers);
      if (auto opened = file.open(target); !opened) {
        create_failure = opened.error();
        return false;
      }
    }
    if (auto written = file.write(piece); !written) {
      write_failure = written.error();
      return false;
    }
    streamed.bytes += piece.size();
    const auto now = Clock::now();
    if (now - last_emit >= kProgressInterval) {
      if (options.on_progress)
        options.on_progress(streamed.bytes, streamed.content_length);
      last_emit = now;
    }
    return true;
  };
  const auto answer = client.receive(base::http::Request{"GET", url, {}, {}}, sink);

  if (cancelled) {
    (void)file.close();
    std::error_code ec;
    fs::remove(target, ec);
    return std::unexpected(error(ErrorCode::InternalError, texts.cancelled));
  }
  if (create_failure)
    return std::unexpected(error(ErrorCode::FilesystemError, texts.create_failed,
                                 platform::os_error_text(*create_failure)));
  if (write_failure)
    return std::unexpected(error(ErrorCode::FilesystemError, texts.write_failed,
                                 platform::os_error_text(*write_failure)));
  if (!answer) {
    const int head_status = base::http::response_status_of(answer.error());
    if (head_status == 0)
      return std::unexpected(
          error(ErrorCode::NetworkError, texts.request_failed, answer.error().message()));
    if (head_status >= 200 && head_status <= 299)
      return std::unexpected(
          error(ErrorCode::NetworkError, texts.stream_error, answer.error().message()));
    status = head_status;
  }
  if (answer)
    status = answer->status;
  if (status < 200 || status > 299)
    return std::unexpected(
        error(ErrorCode::NetworkError, texts.bad_status, api::status_with_reason(status)));
  // An empty body still leaves the file, emptied.
  if (!file.is_open()) {
    if (answer)
      streamed.content_length = content_length(answer->headers);
    if (auto opened = file.open(target); !opened)
      return std::unexpected(error(ErrorCode::FilesystemError, texts.create_failed,
                                   platform::os_error_text(opened.error())));
  }
  if (auto closed = file.close(); !closed)
    return std::unexpected(error(ErrorCode::FilesystemError, texts.flush_failed,
                                 platform::os_error_text(closed.error())));
  if (options.md5)
    streamed.md5 = file.md5();
  return streamed;
}

} // namespace desktop::houdini
