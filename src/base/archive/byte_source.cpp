#include "base/archive/byte_source.hpp"

#include "platform/fs/file.hpp"

#include <cstring>

namespace base::archive {
namespace {

class FileSource final : public ByteSource {
public:
  FileSource(platform::UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
  std::uint64_t size() const override { return size_; }
  std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset, void* out,
                                                      std::size_t size) override {
    return platform::fs::read_at(fd_.get(), out, size, offset);
  }

private:
  platform::UniqueFd fd_;
  std::uint64_t size_;
};

class SpanSource final : public ByteSource {
public:
  SpanSource(std::span<const std::uint8_t> bytes,
             std::shared_ptr<const std::vector<std::uint8_t>> owner)
      : bytes_(bytes), owner_(std::move(owner)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset, void* out,
                                                      std::size_t size) override {
    if (offset >= bytes_.size())
      return 0;
    std::size_t n = std::min<std::uint64_t>(size, bytes_.size() - offset);
    if (n > 0)
      std::memcpy(out, bytes_.data() + offset, n);
    return n;
  }

private:
  std::span<const std::uint8_t> bytes_;
  std::shared_ptr<const std::vector<std::uint8_t>> owner_;
};

} // namespace

std::expected<std::unique_ptr<ByteSource>, std::error_code>
open_file_source(const std::filesystem::path& path) {
  auto fd = platform::fs::open_read(path);
  if (!fd)
    return std::unexpected(fd.error());
  auto size = platform::fs::file_size(fd->get());
  if (!size)
    return std::unexpected(size.error());
  return std::make_unique<FileSource>(std::move(*fd), *size);
}

std::unique_ptr<ByteSource> memory_source(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  std::span<const std::uint8_t> view(*bytes);
  return std::make_unique<SpanSource>(view, std::move(bytes));
}

} // namespace base::archive
