#include "zel/core/store/atomic_file.hpp"

#include "base/fs/atomic_write.hpp"
#include "base/runtime/runtime.hpp"
#include "platform/fs/read_whole_file.hpp"

namespace zel::core {

std::expected<void, base::fs::IoOp> write_file_atomically(const std::filesystem::path& target,
                                                          std::string_view bytes) {
  auto written = base::fs::atomic_write_with_step(target, bytes, {.create_parents = false});
  if (!written) {
    const char* op = written.error().step == base::fs::AtomicWriteStep::Commit ? "commit" : "stage";
    return std::unexpected(
        base::fs::IoOp{op, target, base::fs::IoError::from_code(written.error().code)});
  }
  return {};
}

std::expected<void, base::fs::IoOp>
write_file_atomically_if_changed(const std::filesystem::path& target, std::string_view bytes) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(target, ec);
  if (!ec && std::filesystem::is_regular_file(status) &&
      std::filesystem::file_size(target, ec) == bytes.size() && !ec) {
    auto current = platform::fs::read_whole_file(target);
    if (current && *current == bytes)
      return {};
  }
  return write_file_atomically(target, bytes);
}

std::expected<void, base::fs::IoOp> write_file_atomically_job(base::runtime::Runtime& runtime,
                                                              std::filesystem::path target,
                                                              std::string bytes) {
  auto job = runtime.spawn_blocking(
      [target, bytes = std::move(bytes)] { return write_file_atomically(target, bytes); });
  try {
    return job.get();
  } catch (const std::future_error&) {
    return std::unexpected(base::fs::IoOp{"stage", std::move(target),
                                          base::fs::IoError::other("background task failed")});
  }
}

} // namespace zel::core
