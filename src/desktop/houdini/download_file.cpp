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
    const std::size_t take = std::min(piece.size(), kBlock - block_.size());
    block_.insert(block_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
    piece = piece.subspan(take);
    if (block_.size() == kBlock)
      if (auto flushed = flush(); !flushed)
        return flushed;
  }
  return {};
}

std::expected<void, std::error_code> DownloadFile::flush() {
  if (block_.empty() || !fd_.valid())
    return {};
  auto written = platform::fs::write_all(fd_.get(), block_.data(), block_.size());
  if (!written) {
    // What could not be written is not part of the file, nor of its digest.
    block_.clear();
    return written;
  }
  if (md5_) {
    md5_->add(std::move(block_));
    block_ = md5_->spare(kBlock);
  } else {
    block_.clear();
  }
  return {};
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
