// Exclusive advisory locks between processes (and between threads that each take their own),
// held on a lock file for as long as the descriptor lives and dropped by the system when the
// process ends, however it ends.
#pragma once

#include "platform/unique_fd.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>

namespace platform::fs {

// For work that must happen once, such as a first install, while others wait their turn.
class FileLock {
public:
  // Creates the lock file when missing (its folder must exist) and waits until the lock is
  // ours.
  static std::expected<FileLock, std::error_code> acquire(const std::filesystem::path& path);

  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&&) noexcept = default;
  // Releasing is closing.
  ~FileLock() = default;

private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// Opens (creating, 0600) and locks the file without waiting; the descriptor holds the lock.
// None when another process holds it.
std::expected<std::optional<UniqueFd>, std::error_code>
try_lock_exclusive(const std::filesystem::path& path);

} // namespace platform::fs
