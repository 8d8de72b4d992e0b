// Reading a whole file into memory at once, and a small file of a known kind within a bound.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform::fs {

// The whole file's bytes; the error of the open or of a read (a folder opens but does not
// read).
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);

struct BoundedReadError {
  enum class Kind { Io, NotRegular, TooLarge };
  Kind kind = Kind::Io;
  std::error_code code = {}; // Io: the open's or the read's error
  std::size_t max_bytes = 0; // TooLarge: the bound
  // The system's words, "it is not a regular file", or "it is larger than {} bytes".
  std::string message() const;
};

// The bytes of a regular file of at most `max_bytes`. Opened without waiting, so that a pipe
// with no writer or a device is refused at once rather than read without end; a file that has,
// or grows to, more bytes than the bound is refused as soon as that shows.
std::expected<std::string, BoundedReadError> read_regular_file(const std::filesystem::path& path,
                                                               std::size_t max_bytes);

} // namespace platform::fs
