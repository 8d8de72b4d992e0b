#include "base/archive/byte_source.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base::archive {
namespace {

std::error_code last_error() {
  return {errno, std::generic_category()};
}

class FileSource final : public ByteSource {
public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  std::uint64_t size() const override { return size_; }
  std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset, void* out,
                                                      std::size_t size) override {
    std::size_t done = 0;
    auto* bytes = static_cast<char*>(out);
    while (done < size) {
      ssize_t n = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR)
          continue;
        return std::unexpected(last_error());
      }
      if (n == 0)
        break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

private:
  int fd_;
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
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(last_error());
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    auto error = last_error();
    ::close(fd);
    return std::unexpected(error);
  }
  return std::make_unique<FileSource>(fd, static_cast<std::uint64_t>(st.st_size));
}

std::unique_ptr<ByteSource> memory_source(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  std::span<const std::uint8_t> view(*bytes);
  return std::make_unique<SpanSource>(view, std::move(bytes));
}

std::unique_ptr<ByteSource> borrowed_source(std::span<const std::uint8_t> bytes) {
  return std::make_unique<SpanSource>(bytes, nullptr);
}

} // namespace base::archive
