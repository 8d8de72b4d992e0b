// Moving a file or folder without ever replacing what already stands at the destination.
#pragma once

#include <filesystem>
#include <system_error>

namespace platform {

// Renames `from` to `to` in one step. Fails with `std::errc::file_exists` when `to` exists,
// so a move can never destroy an earlier file of the same name.
std::error_code rename_no_replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to);

} // namespace platform
