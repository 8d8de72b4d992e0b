// What the package store's developer-copy fingerprint reads of a file: its size and its
// modification time, from the entry itself (a link is not followed).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

namespace platform::fs {

struct EntryInfo {
  std::uint64_t size = 0;
  // Seconds since 1970-01-01T00:00:00Z (negative before it) and the nanoseconds past them.
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
};

std::expected<EntryInfo, std::error_code> entry_info(const std::filesystem::path& path);

} // namespace platform::fs
