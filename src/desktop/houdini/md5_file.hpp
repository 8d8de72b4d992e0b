// The MD5 of a whole file, for checking an installer that is already on disk.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace desktop::houdini {

// 32 lower-case hexadecimal digits, read in 64 KiB pieces; the open or read error otherwise.
std::expected<std::string, std::error_code> md5_file(const std::filesystem::path& path);

} // namespace desktop::houdini
