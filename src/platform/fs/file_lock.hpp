// An exclusive lock between processes (and between threads that each take their own), held on
// a lock file for the life of the object: for work that must happen once, such as a first
// install, while others wait their turn.
#pragma once

#include "platform/unique_fd.hpp"

#include <expected>
#include <filesystem>
#include <system_error>

namespace platform::fs {

class FileLock {
public:
  // Creates the lock file when missing (its folder must exist) and waits until the lock is
  // ours.
  static std::expected<FileLock, std::error_code> acquire(const std::filesystem::path& path);

  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&&) noexcept = default;
  // Releasing is closing: the lock also ends when the process does, however it ends.
  ~FileLock() = default;

private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

} // namespace platform::fs
