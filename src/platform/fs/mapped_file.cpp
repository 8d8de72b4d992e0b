#include "platform/fs/mapped_file.hpp"

#include "platform/fs/file.hpp"

#include <sys/mman.h>

#include <utility>

namespace platform::fs {

std::expected<MappedFile, std::error_code> MappedFile::open(const std::filesystem::path& path) {
  auto fd = open_read(path);
  if (!fd)
    return std::unexpected(fd.error());
  auto size = file_size(fd->get());
  if (!size)
    return std::unexpected(size.error());
  // An empty file cannot be mapped; it has no bytes to show.
  if (*size == 0)
    return MappedFile(nullptr, 0);
  void* data = ::mmap(nullptr, *size, PROT_READ, MAP_PRIVATE, fd->get(), 0);
  if (data == MAP_FAILED)
    return std::unexpected(std::error_code(errno, std::system_category()));
  return MappedFile(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(*size));
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile::~MappedFile() {
  if (data_ != nullptr)
    ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

} // namespace platform::fs
