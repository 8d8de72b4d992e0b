// The staging path of a file written by rename.
#pragma once

#include <filesystem>

namespace base::fs {

// The path with ".tmp" appended to its whole last name ("zel.lock" -> "zel.lock.tmp").
std::filesystem::path tmp_sibling_path(const std::filesystem::path& path);

} // namespace base::fs
