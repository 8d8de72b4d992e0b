// New files with a unique random name, and the system's folder for temporary files.
#pragma once

#include "platform/unique_fd.hpp"

#include <expected>
#include <filesystem>
#include <system_error>

namespace platform::fs {

struct TempFile {
  std::filesystem::path path;
  UniqueFd fd; // open for writing
};

// A new file, only the owner's (0600), named `prefix` followed by six random letters and
// digits. Created exclusively: a name that is taken is never opened, another is tried.
std::expected<TempFile, std::error_code> create_temp_file(const std::filesystem::path& prefix);

// `TMPDIR` when set and not empty, else the system's default ("/tmp").
std::filesystem::path temp_dir();

} // namespace platform::fs
