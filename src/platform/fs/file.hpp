// Files by descriptor: opening for reading or writing (with or without following a link at
// the last component), plain and positional reads, writes and sizes. Errors are the system's
// codes; interrupted calls are retried here.
#pragma once

#include "platform/unique_fd.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

namespace platform::fs {

std::expected<UniqueFd, std::error_code> open_read(const std::filesystem::path& path);
// Does not wait: a FIFO opens at once and reads as empty when nobody writes to it.
std::expected<UniqueFd, std::error_code> open_read_nonblocking(const std::filesystem::path& path);
// Creates or truncates the file, following a link at `path`.
std::expected<UniqueFd, std::error_code> open_write(const std::filesystem::path& path,
                                                    unsigned mode = 0666);
// Creates or truncates the file; a link at `path` is refused, never followed.
std::expected<UniqueFd, std::error_code> open_write_no_follow(const std::filesystem::path& path);
// Creates a file that must not exist yet, with `mode` before the process's umask.
std::expected<UniqueFd, std::error_code> create_new(const std::filesystem::path& path,
                                                    unsigned mode = 0666);

// Up to `size` bytes; 0 at the end of the file.
std::expected<std::size_t, std::error_code> read_some(int fd, void* buffer, std::size_t size);
// `size` bytes from `offset`, fewer only where the file ends.
std::expected<std::size_t, std::error_code> read_at(int fd, void* buffer, std::size_t size,
                                                    std::uint64_t offset);
// Some of `data`: the count taken, which may be 0.
std::expected<std::size_t, std::error_code> write_some(int fd, const void* data, std::size_t size);
// All of `data` at `offset`; a write that takes nothing is an I/O error.
std::expected<void, std::error_code> write_at(int fd, const void* data, std::size_t size,
                                              std::uint64_t offset);
// All of `data` at the file's position; a write that takes nothing is an I/O error.
std::expected<void, std::error_code> write_all(int fd, const void* data, std::size_t size);
std::expected<std::uint64_t, std::error_code> file_size(int fd);
// Whether the open file is a regular one: not a folder, a pipe, a device or a socket.
std::expected<bool, std::error_code> is_regular_file(int fd);
// Sets the open file's permission bits exactly, whatever the process's umask.
std::expected<void, std::error_code> set_mode(int fd, unsigned mode);
// Flushes the file's data and size to the disk.
std::expected<void, std::error_code> sync(int fd);
// Removes a file or link (never a folder).
std::expected<void, std::error_code> remove_file(const std::filesystem::path& path);

// Closes the descriptor and reports what closing found (a write the system could not finish).
std::expected<void, std::error_code> close(UniqueFd fd);

} // namespace platform::fs
