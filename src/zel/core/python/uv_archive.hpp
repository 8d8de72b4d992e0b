// Taking the uv executable out of its downloaded release archive, held in memory: read from
// a zip (the caller writes the bytes) or unpacked from a tar.gz straight to its destination.
#pragma once

#include "zel/core/error/python_error.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace zel::core {

// The bytes of the first entry, in directory order, whose name ends with `executable_name`
// (case-sensitive). Touches no file; `destination` only names the target in errors.
std::expected<std::vector<std::uint8_t>, PythonError>
read_uv_binary_from_zip(std::vector<std::uint8_t> archive, std::filesystem::path destination,
                        std::string executable_name);

// Writes the first matching entry's bytes to `destination` (created or truncated). A failed
// write removes the partial file, so that it is never taken for an installed tool.
std::expected<void, PythonError> unpack_uv_binary_from_tar(std::vector<std::uint8_t> archive,
                                                           std::filesystem::path destination,
                                                           std::string executable_name);

} // namespace zel::core
