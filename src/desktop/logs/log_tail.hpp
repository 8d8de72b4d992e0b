// Reading the end of a log file while its writer may still append to it: the application log
// for the log viewer, and the newest dev-build or Houdini launch log for error reports.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/records/app_error.hpp"

namespace desktop::logs {

inline constexpr std::uint32_t kDefaultLogTailBytes = 262'144;

// At most the last `limit` bytes of the file as text (ill-formed UTF-8, such as a character
// the cut split, shows as U+FFFD); empty when the file does not exist. What the writer appends
// between the size query and the read comes along too.
std::expected<std::string, AppError> read_log_tail(const std::filesystem::path& file,
                                                   std::uint64_t limit);

struct NewestLog {
  std::filesystem::path path;
  std::string tail;
};

// The tail of the newest file with the extension exactly "log" in `folder` (the later listed
// wins a tie); none when the folder does not exist or holds no such file.
std::expected<std::optional<NewestLog>, AppError>
read_newest_log(const std::filesystem::path& folder, std::uint64_t limit);

// The tail of brackenfold.log in the logs folder, `max_bytes` or 256 KiB.
std::expected<std::string, AppError> read_app_log_tail(std::optional<std::uint32_t> max_bytes);

} // namespace desktop::logs
