#include "base/fs/atomic_write.hpp"

#include "platform/fs/directory.hpp"
#include "platform/fs/file.hpp"

#include <atomic>
#include <random>
#include <string>

namespace base::fs {
namespace {

namespace stdfs = std::filesystem;

// "<name>.<unique>.tmp" in the target's folder: same file system, so the rename is atomic.
stdfs::path temporary_path(const stdfs::path& target) {
  static std::atomic<unsigned> counter{0};
  // Seeded from the system's random source, so other processes draw other names.
  thread_local std::mt19937_64 random{(std::uint64_t{std::random_device{}()} << 32) ^
                                      std::random_device{}()};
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
  std::expected<platform::UniqueFd, std::error_code> fd =
      std::unexpected(std::make_error_code(std::errc::file_exists));
  for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
    temp = temporary_path(target);
    fd = platform::fs::create_new(temp, static_cast<unsigned>(options.mode));
    if (!fd && fd.error() != std::errc::file_exists)
      return std::unexpected(AtomicWriteFailure{AtomicWriteStep::Stage, fd.error()});
  }
  if (!fd)
    return std::unexpected(AtomicWriteFailure{AtomicWriteStep::Stage, fd.error()});

  AtomicWriteStep step = AtomicWriteStep::Stage;
  auto written = platform::fs::write_at(fd->get(), bytes.data(), bytes.size(), 0);
  // Flushed before the rename so that a power cut cannot leave an empty target behind.
  if (written)
    written = platform::fs::sync(fd->get());
  if (auto closed = platform::fs::close(std::move(*fd)); !closed && written)
    written = closed;
  if (written) {
    written = platform::fs::rename_over(temp, target);
    if (!written)
      step = AtomicWriteStep::Commit;
  }
  if (!written) {
    std::error_code ignored;
    stdfs::remove(temp, ignored);
    return std::unexpected(AtomicWriteFailure{step, written.error()});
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
