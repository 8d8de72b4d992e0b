#include "desktop/houdini/download_file.hpp"

#include <algorithm>

#include "platform/fs/file.hpp"

namespace desktop::houdini {

DownloadFile::DownloadFile(bool md5) {
  if (md5)
    md5_.emplace();
  block_.reserve(kBlock);
}

DownloadFile::~DownloadFile() {
  (void)close();
}

std::expected<void, std::error_code> DownloadFile::open(const std::filesystem::path& path) {
  auto fd = platform::fs::open_write(path);
  if (!fd)
    return std::unexpected(fd.error());
  fd_ = std::move(*fd);
  return {};
}

std::expected<void, std::error_code> DownloadFile::write(std::span<const char> piece) {
  while (!piece.empty()) {
    // Up to the end of the next write call, which never crosses the block's end.
    const std::size_t room = kWriteBytes - (block_.size() - written_);
    const std::size_t take = std::min(piece.size(), room);
    block_.insert(block_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
    piece = piece.subspan(take);
    if (block_.size() - written_ < kWriteBytes)
      continue;
    if (auto written = block_.size() == kBlock ? flush() : write_out(); !written)
      return written;
  }
  return {};
}

std::expected<void, std::error_code> DownloadFile::write_out() {
  if (written_ == block_.size())
    return {};
  if (!fd_.valid())
    return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
  auto written =
      platform::fs::write_all(fd_.get(), block_.data() + written_, block_.size() - written_);
  if (!written) {
    // What could not be written is not part of the file, nor of its digest.
    block_.resize(written_);
    return written;
  }
  written_ = block_.size();
  return {};
}

std::expected<void, std::error_code> DownloadFile::flush() {
  auto written = write_out();
  if (block_.empty())
    return written;
  if (md5_) {
    md5_->add(std::move(block_));
    block_ = md5_->spare(kBlock);
  } else {
    block_.clear();
  }
  written_ = 0;
  return written;
}

std::expected<void, std::error_code> DownloadFile::close() {
  if (!fd_.valid())
    return {};
  auto flushed = flush();
  auto closed = platform::fs::close(std::move(fd_));
  return flushed ? closed : flushed;
}

std::string DownloadFile::md5() {
  return md5_ ? md5_->finish() : std::string();
}

} // namespace desktop::houdini
