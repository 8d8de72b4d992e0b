// Random-access byte sources for the archive readers: a file read with positioned reads, or
// a buffer in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

namespace base::archive {

class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Reads up to `size` bytes at `offset`; fewer only at the end of the source.
  virtual std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset, void* out,
                                                              std::size_t size) = 0;
};

std::expected<std::unique_ptr<ByteSource>, std::error_code>
open_file_source(const std::filesystem::path& path);
// The source keeps the buffer alive.
std::unique_ptr<ByteSource> memory_source(std::shared_ptr<const std::vector<std::uint8_t>> bytes);

} // namespace base::archive
