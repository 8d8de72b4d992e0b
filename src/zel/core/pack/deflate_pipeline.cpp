#include "zel/core/pack/deflate_pipeline.hpp"

#include "base/text/utf8.hpp"
#include "platform/fs/file.hpp"
#include "platform/usable_cores.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

// Enough to keep every helper busy while the writer catches up, and a bound on the memory held
// for entries the writer has not reached: one file per helper being read, plus what is done.
constexpr std::size_t kMaxHelpers = 4;
constexpr std::size_t kEntriesAheadPerHelper = 4;
constexpr std::uint64_t kBytesAhead = 64ull << 20;

PackError io_error(std::string op, fs::path path, std::error_code code) {
  return PackError::Io{{std::move(op), std::move(path), base::fs::IoError::from_code(code)}};
}

// A zip without ZIP64 holds no entry of 4 GiB or more.
constexpr std::uint64_t kEntryLimit = 0xFFFFFFFF;

PackError too_large(const fs::path& source) {
  return PackError::Zip{fmt::format("{} is 4 GiB or larger, too large for a zip without ZIP64",
                                    base::text::path_to_utf8_lossy(source))};
}

// A helper's buffer for the files it reads, grown to the largest and kept, never cleared.
struct ReadBuffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;

  void grow_to(std::size_t wanted, std::size_t kept) {
    if (wanted <= size)
      return;
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
    if (kept > 0)
      std::memcpy(grown.get(), bytes.get(), kept);
    bytes = std::move(grown);
    size = wanted;
  }
};

// The whole file into `buffer`, telling a failed open from a failed read. A file too large for
// its entry is refused before it is read (or, should it grow, as soon as it passes the limit),
// so that it never takes its size in memory for nothing.
std::expected<std::span<const std::uint8_t>, PackError> read_source(const fs::path& source,
                                                                    ReadBuffer& buffer) {
  // Opened without waiting and refused unless regular: the walk keeps regular files only, but
  // a pipe put in a file's place since would otherwise be waited on without end.
  auto fd = platform::fs::open_read_nonblocking(source);
  if (!fd)
    return std::unexpected(io_error("open source file", source, fd.error()));
  if (auto regular = platform::fs::is_regular_file(fd->get()); !regular || !*regular)
    return std::unexpected(
        PackError::Io{{"open source file", source,
                       regular ? base::fs::IoError::other("it is not a regular file")
                               : base::fs::IoError::from_code(regular.error())}});
  auto size = platform::fs::file_size(fd->get());
  if (size && *size >= kEntryLimit)
    return std::unexpected(too_large(source));
  // One byte more than the size, so that a file read whole ends on a zero-length read without
  // growing the buffer.
  buffer.grow_to(size ? *size + 1 : 256 * 1024, 0);
  std::size_t filled = 0;
  for (;;) {
    if (filled == buffer.size)
      buffer.grow_to(buffer.size * 2, filled);
    auto n = platform::fs::read_some(fd->get(), buffer.bytes.get() + filled, buffer.size - filled);
    if (!n)
      return std::unexpected(io_error("read source file", source, n.error()));
    if (*n == 0)
      break;
    filled += *n;
    if (filled >= kEntryLimit)
      return std::unexpected(too_large(source));
  }
  return std::span<const std::uint8_t>(buffer.bytes.get(), filled);
}

// One helper a core this process may run on: deflate costs the same CPU however many share it,
// so the helpers shorten the pack on idle cores and, on cores busy with other work, take no
// more than their share of them. More helpers than cores would only take turns.
std::size_t helper_count(std::size_t files) {
  return std::clamp<std::size_t>(std::min<std::size_t>(platform::usable_cores(), files), 1,
                                 kMaxHelpers);
}

} // namespace

PackError zip_entry_error(const base::archive::ZipError& error, std::string_view op,
                          const fs::path& archive) {
  if (error.kind == base::archive::ZipError::Kind::Io)
    return PackError::Io{{std::string(op), archive,
                          error.code ? base::fs::IoError::from_code(error.code)
                                     : base::fs::IoError::other(error.text)}};
  return PackError::Zip{error.text};
}

struct DeflatePipeline::FileReader {
  base::archive::EntryDeflater deflater;
  ReadBuffer buffer;
};

DeflatePipeline::DeflatePipeline(std::vector<const PackedFile*> files, fs::path archive)
    : files_(std::move(files)), archive_(std::move(archive)), results_(files_.size()) {
  if (files_.empty())
    return;
  if (platform::usable_cores() == 1) {
    own_reader_ = std::make_unique<FileReader>();
    return;
  }
  const std::size_t helpers = helper_count(files_.size());
  entries_ahead_ = kEntriesAheadPerHelper * helpers;
  helpers_.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i)
    helpers_.emplace_back([this] { work(); });
}

DeflatePipeline::~DeflatePipeline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  claimable_.notify_all();
  helpers_.clear(); // joins
}

DeflatePipeline::Result DeflatePipeline::read_and_deflate(FileReader& reader,
                                                          const PackedFile& file) const {
  auto bytes = read_source(file.source, reader.buffer);
  if (!bytes)
    return std::unexpected(std::move(bytes.error()));
  auto entry = reader.deflater.deflate(*bytes);
  if (!entry)
    return std::unexpected(zip_entry_error(entry.error(), "write zip entry to", archive_));
  return std::move(*entry);
}

void DeflatePipeline::work() {
  FileReader reader; // this helper's own
  std::unique_lock lock(mutex_);
  for (;;) {
    claimable_.wait(lock, [&] {
      return stopping_ || next_claim_ >= files_.size() ||
             (next_claim_ < next_take_ + entries_ahead_ && bytes_ahead_ < kBytesAhead);
    });
    if (stopping_ || next_claim_ >= files_.size())
      return;
    const std::size_t index = next_claim_++;
    lock.unlock();
    Result result = read_and_deflate(reader, *files_[index]);
    lock.lock();
    if (result)
      bytes_ahead_ += result->data.size();
    results_[index] = std::move(result);
    ready_.notify_all();
  }
}

std::expected<base::archive::DeflatedEntry, PackError> DeflatePipeline::next() {
  if (own_reader_)
    return read_and_deflate(*own_reader_, *files_[next_take_++]);
  std::unique_lock lock(mutex_);
  const std::size_t index = next_take_;
  ready_.wait(lock, [&] { return results_[index].has_value(); });
  Result result = std::move(*results_[index]);
  results_[index].reset();
  if (result)
    bytes_ahead_ -= result->data.size();
  ++next_take_;
  lock.unlock();
  claimable_.notify_all();
  return result;
}

} // namespace zel::core
