#include "base/fs/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

namespace base::fs {
namespace {

namespace stdfs = std::filesystem;

std::error_code last_error() {
  return {errno, std::system_category()};
}

// "<name>.<unique>.tmp" in the target's folder: same file system, so the rename is atomic.
stdfs::path temporary_path(const stdfs::path& target) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      static_cast<std::uint64_t>(::getpid()) << 32};
  const auto unique = random() ^ counter.fetch_add(1, std::memory_order_relaxed);
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  auto bits = unique;
  for (int i = 0; i < 8; ++i, bits /= 36)
    suffix += kDigits[bits % 36];
  stdfs::path temp = target;
  temp += "." + suffix + ".tmp";
  return temp;
}

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

} // namespace

std::expected<void, AtomicWriteFailure> atomic_write_with_step(const stdfs::path& target,
                                                               std::string_view bytes,
                                                               const AtomicWriteOptions& options) {
  std::error_code ec;
  if (options.create_parents && target.has_parent_path()) {
    stdfs::create_directories(target.parent_path(), ec);
    if (ec)
      return std::unexpected(AtomicWriteFailure{AtomicWriteStep::CreateParents, ec});
  }

  stdfs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = temporary_path(target);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                static_cast<mode_t>(options.mode));
    if (fd < 0 && errno != EEXIST)
      return std::unexpected(AtomicWriteFailure{AtomicWriteStep::Stage, last_error()});
  }
  if (fd < 0) {
    return std::unexpected(
        AtomicWriteFailure{AtomicWriteStep::Stage, std::make_error_code(std::errc::file_exists)});
  }

  AtomicWriteStep step = AtomicWriteStep::Stage;
  ec = write_all(fd, bytes);
  // Flushed before the rename so that a power cut cannot leave an empty target behind.
  if (!ec && ::fsync(fd) != 0)
    ec = last_error();
  if (::close(fd) != 0 && !ec)
    ec = last_error();
  if (!ec && ::rename(temp.c_str(), target.c_str()) != 0) {
    ec = last_error();
    step = AtomicWriteStep::Commit;
  }
  if (ec) {
    std::error_code ignored;
    stdfs::remove(temp, ignored);
    return std::unexpected(AtomicWriteFailure{step, ec});
  }
  return {};
}

std::expected<void, std::error_code> atomic_write(const stdfs::path& target, std::string_view bytes,
                                                  const AtomicWriteOptions& options) {
  auto written = atomic_write_with_step(target, bytes, options);
  if (!written)
    return std::unexpected(written.error().code);
  return {};
}

} // namespace base::fs
