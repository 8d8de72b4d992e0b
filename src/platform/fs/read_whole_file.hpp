// Reading a whole file into memory at once.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform::fs {

// The whole file's bytes; the error of the open or of a read (a folder opens but does not
// read).
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);

} // namespace platform::fs
