#include "base/crypto/sha256.hpp"
#include "base/http/transfer.hpp"
#include "platform/fs/file.hpp"

namespace base::http::detail {

struct FileWriter::Hash {
  base::crypto::Sha256 sha256;
};

FileWriter::FileWriter(std::filesystem::path path)
    : path_(std::move(path)), hash_(std::make_unique<Hash>()) {}

FileWriter::~FileWriter() = default;

bool FileWriter::open() {
  if (fd_)
    return true;
  auto fd = platform::fs::open_write(path_);
  if (!fd) {
    failure_ = base::fs::IoError::from_code(fd.error());
    return false;
  }
  fd_ = std::move(*fd);
  return true;
}

bool FileWriter::write(std::span<const char> piece) {
  if (failure_ || !open())
    return false;
  if (auto written = platform::fs::write_all(fd_.get(), piece.data(), piece.size()); !written) {
    failure_ = base::fs::IoError::from_code(written.error());
    return false;
  }
  hash_->sha256.update(piece.data(), piece.size());
  size_ += piece.size();
  return true;
}

std::expected<FileWriter::Written, base::fs::IoError> FileWriter::finish() {
  if (failure_ || !open())
    return std::unexpected(*failure_);
  if (auto synced = platform::fs::sync(fd_.get()); !synced)
    return std::unexpected(base::fs::IoError::from_code(synced.error()));
  if (auto closed = platform::fs::close(std::move(fd_)); !closed)
    return std::unexpected(base::fs::IoError::from_code(closed.error()));
  const auto digest = hash_->sha256.finish();
  return Written{size_, base::crypto::to_hex(digest)};
}

} // namespace base::http::detail
