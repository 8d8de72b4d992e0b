#include "desktop/logs/log_tail.hpp"

#include <fmt/core.h>

#include "base/text/utf8.hpp"
#include "desktop/environment/env.hpp"
#include "platform/fs/file.hpp"
#include "platform/os_error.hpp"

namespace desktop::logs {
namespace {

namespace fs = std::filesystem;

AppError filesystem_error(std::string message) {
  return AppError{ErrorCode::FilesystemError, std::move(message), std::nullopt};
}

AppError file_failure(std::string_view action, const fs::path& path, const std::error_code& error) {
  return filesystem_error(
      fmt::format("Failed to {} {}: {}", action, path.string(), platform::os_error_text(error)));
}

} // namespace

std::expected<std::string, AppError> read_log_tail(const fs::path& file, std::uint64_t limit) {
  auto fd = platform::fs::open_read(file);
  if (!fd) {
    if (fd.error() == std::errc::no_such_file_or_directory)
      return std::string();
    return std::unexpected(file_failure("open", file, fd.error()));
  }
  auto size = platform::fs::file_size(fd->get());
  if (!size)
    return std::unexpected(file_failure("stat", file, size.error()));
  std::uint64_t offset = *size > limit ? *size - limit : 0;

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(*size - offset));
  char buffer[64 * 1024];
  for (;;) {
    auto n = platform::fs::read_at(fd->get(), buffer, sizeof buffer, offset);
    if (!n)
      return std::unexpected(file_failure("read", file, n.error()));
    if (*n == 0)
      break;
    bytes.append(buffer, *n);
    offset += *n;
  }
  return base::text::to_utf8_lossy(bytes);
}

std::expected<std::optional<NewestLog>, AppError> read_newest_log(const fs::path& folder,
                                                                  std::uint64_t limit) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory)
      return std::optional<NewestLog>();
    return std::unexpected(file_failure("read", folder, ec));
  }
  std::optional<fs::path> newest;
  fs::file_time_type newest_time;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec)
      break;
    const fs::path& path = it->path();
    std::error_code entry_ec;
    if (path.extension() != ".log" || !it->is_regular_file(entry_ec))
      continue;
    const auto modified = it->last_write_time(entry_ec);
    if (entry_ec)
      continue;
    if (!newest || modified >= newest_time) {
      newest = path;
      newest_time = modified;
    }
  }
  if (!newest)
    return std::optional<NewestLog>();
  auto tail = read_log_tail(*newest, limit);
  if (!tail)
    return std::unexpected(std::move(tail.error()));
  return std::optional<NewestLog>(NewestLog{std::move(*newest), std::move(*tail)});
}

std::expected<std::string, AppError> read_app_log_tail(std::optional<std::uint32_t> max_bytes) {
  auto logs = environment::logs_dir();
  if (!logs)
    return std::unexpected(std::move(logs.error()));
  return read_log_tail(*logs / environment::kAppLogFileName,
                       max_bytes.value_or(kDefaultLogTailBytes));
}

} // namespace desktop::logs
