#include "base/fs/atomic_write.hpp"

#include "platform/fs/directory.hpp"
#include "platform/fs/file.hpp"

#include <algorithm>
#include <atomic>
#include <optional>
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

constexpr std::size_t kUniqueLength = 8;

// Where the new content lands, and the permission bits it gets when it replaces a file.
struct Destination {
  stdfs::path path;
  std::optional<unsigned> kept_mode;
};

// The replaced file's bits, less what the caller withholds: a caller that asks for a private
// file gets no wider one, and a class it grants neither read nor write loses execute too.
unsigned kept_mode(unsigned existing, unsigned asked) {
  unsigned withheld = 0666 & ~asked;
  for (const unsigned group : {070u, 07u}) {
    if ((asked & group & 0666) == 0)
      withheld |= group & 0111;
  }
  return existing & 0777 & ~withheld;
}

// A link is written through to its final file, so the link stays and its file gets the
// change; a dangling link or a loop is an error and nothing is written. A file already there
// keeps its mode.
std::expected<Destination, std::error_code> destination_of(const stdfs::path& target,
                                                           unsigned asked) {
  std::error_code ec;
  const auto own = stdfs::symlink_status(target, ec);
  if (ec || !stdfs::exists(own))
    return Destination{target, std::nullopt};
  Destination destination{target, std::nullopt};
  auto status = own;
  if (stdfs::is_symlink(own)) {
    destination.path = stdfs::canonical(target, ec);
    if (!ec)
      status = stdfs::status(destination.path, ec);
    if (ec)
      return std::unexpected(ec);
  }
  if (stdfs::is_regular_file(status))
    destination.kept_mode = kept_mode(static_cast<unsigned>(status.permissions()), asked);
  return destination;
}

} // namespace

bool is_atomic_write_temporary(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (!name.ends_with(kSuffix) || name.size() < kUniqueLength + kSuffix.size() + 2)
    return false;
  const std::string_view unique =
      name.substr(name.size() - kSuffix.size() - kUniqueLength, kUniqueLength);
  const std::size_t dot = name.size() - kSuffix.size() - kUniqueLength - 1;
  return name[dot] == '.' && std::ranges::all_of(unique, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
         });
}

std::size_t sweep_stale_temporaries(const stdfs::path& folder, std::chrono::seconds age) {
  std::error_code ec;
  stdfs::directory_iterator it(folder, ec);
  if (ec)
    return 0;
  const auto cutoff = stdfs::file_time_type::clock::now() - age;
  std::size_t removed = 0;
  for (; it != stdfs::directory_iterator(); it.increment(ec)) {
    if (ec)
      break;
    if (!is_atomic_write_temporary(it->path().filename().string()))
      continue;
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec) || it->last_write_time(entry_ec) >= cutoff || entry_ec)
      continue;
    if (stdfs::remove(it->path(), entry_ec))
      ++removed;
  }
  return removed;
}

std::expected<void, AtomicWriteFailure> atomic_write_with_step(const stdfs::path& target,
                                                               std::string_view bytes,
                                                               const AtomicWriteOptions& options) {
  std::error_code ec;
  if (options.create_parents && target.has_parent_path()) {
    stdfs::create_directories(target.parent_path(), ec);
    if (ec)
      return std::unexpected(AtomicWriteFailure{AtomicWriteStep::CreateParents, ec});
  }

  const auto destination = destination_of(target, static_cast<unsigned>(options.mode));
  if (!destination)
    return std::unexpected(AtomicWriteFailure{AtomicWriteStep::Stage, destination.error()});
  const stdfs::path& final_path = destination->path;
  const unsigned mode = destination->kept_mode.value_or(static_cast<unsigned>(options.mode));

  stdfs::path temp;
  std::expected<platform::UniqueFd, std::error_code> fd =
      std::unexpected(std::make_error_code(std::errc::file_exists));
  for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
    // In the final file's own folder, so that the rename stays on one file system.
    temp = temporary_path(final_path);
    fd = platform::fs::create_new(temp, mode);
    if (!fd && fd.error() != std::errc::file_exists)
      return std::unexpected(AtomicWriteFailure{AtomicWriteStep::Stage, fd.error()});
  }
  if (!fd)
    return std::unexpected(AtomicWriteFailure{AtomicWriteStep::Stage, fd.error()});

  AtomicWriteStep step = AtomicWriteStep::Stage;
  // The umask narrowed the new file; a replaced file's own bits are restored before any byte
  // is written, so the content is never readable by more users than before.
  std::expected<void, std::error_code> written{};
  if (destination->kept_mode)
    written = platform::fs::set_mode(fd->get(), mode);
  if (written)
    written = platform::fs::write_at(fd->get(), bytes.data(), bytes.size(), 0);
  // Flushed before the rename so that a power cut cannot leave an empty target behind.
  if (written && options.flush_to_disk)
    written = platform::fs::sync(fd->get());
  if (auto closed = platform::fs::close(std::move(*fd)); !closed && written)
    written = closed;
  if (written) {
    written = platform::fs::rename_over(temp, final_path);
    if (!written)
      step = AtomicWriteStep::Commit;
  }
  if (!written) {
    std::error_code ignored;
    stdfs::remove(temp, ignored);
    return std::unexpected(AtomicWriteFailure{step, written.error()});
  }
  // A writer killed between staging and rename leaves its temporary behind, under a name no
  // later write reuses; this folder's next write takes it away.
  sweep_stale_temporaries(final_path.has_parent_path() ? final_path.parent_path()
                                                       : stdfs::path("."));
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
