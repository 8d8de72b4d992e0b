// Streaming one SideFX download (an installer or a debug-symbol archive) to a file: a plain GET
// without credentials and without a time limit on the whole transfer, the file written in
// blocks as pieces arrive (and digested on a thread of its own when asked), a cancel flag read
// once per piece (a cancelled download's file is deleted), and a progress callback at most once
// per 100 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/records/app_error.hpp"

namespace desktop::houdini {

// The messages of each failure; each is followed by its detail (the status for `bad_status`).
struct StreamTexts {
  std::string_view request_failed; // "Download request failed: "
  std::string_view bad_status;     // "Download failed with status "
  std::string_view create_failed;  // "Failed to create download file: "
  std::string_view stream_error;   // "Download stream error: "
  std::string_view write_failed;   // "Failed to write download data: "
  std::string_view flush_failed;   // "Failed to flush download file: "
  std::string_view cancelled;      // "Download cancelled"
};

struct Streamed {
  std::uint64_t bytes = 0;
  // The response's Content-Length, 0 when it gave none.
  std::uint64_t content_length = 0;
  // 32 lower-case hexadecimal digits, when asked for.
  std::optional<std::string> md5;
};

struct StreamOptions {
  bool md5 = false;
  // Called with the bytes written and the Content-Length (0 when none), at most once per
  // 100 ms, never before the first piece.
  std::function<void(std::uint64_t written, std::uint64_t content_length)> on_progress;
};

// The file is created (or emptied) only once a 2xx answer arrives; after a failure other
// than a cancel it may hold part of the body.
std::expected<Streamed, AppError> stream_to_file(const std::string& url,
                                                 const std::filesystem::path& target,
                                                 const std::atomic<bool>& cancel,
                                                 const StreamTexts& texts,
                                                 const StreamOptions& options);

} // namespace desktop::houdini
