// Writing `zel.lock`: the text of a `ProjectLock` in the form its reader accepts (every
// dependency under its quoted name, its source as a table below it) and the file replaced
// whole, so that a reader never meets half of one.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/fs/io_op.hpp"
#include "zel/core/store/lock_file.hpp"

namespace zel::core {

// The package table, the dependencies and the Python pins in ascending name order, then the
// metadata when there is any. Texts that are not UTF-8 cannot be written and panic.
std::string project_lock_to_toml(const ProjectLock& lock);

// Replaces the file at `path` with the lock's text: "write TOML lock file" when it cannot.
std::expected<void, base::fs::IoOp> write_lock_file(const std::filesystem::path& path,
                                                    const ProjectLock& lock);

} // namespace zel::core
