// Swapping two directory entries in one step, so that a folder can be replaced whole: readers
// see the old entry or the new one, never neither.
#pragma once

#include <filesystem>
#include <system_error>

namespace platform::fs {

// Atomically exchanges the entries at `a` and `b` (both must exist, on one file system).
// Fails with `std::errc::not_supported` or `invalid_argument` where the file system cannot.
std::error_code exchange_entries(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace platform::fs
