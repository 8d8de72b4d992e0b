// Which file a path names at this moment: its device and its number on that device. A path
// whose file was deleted or renamed and made anew names a file of another identity, as long as
// the old file is still open somewhere (the system reuses a number only once nothing holds it).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

namespace platform::fs {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;

  bool operator==(const FileIdentity&) const = default;
};

// Follows a link at `path`.
std::expected<FileIdentity, std::error_code> file_identity(const std::filesystem::path& path);

} // namespace platform::fs
