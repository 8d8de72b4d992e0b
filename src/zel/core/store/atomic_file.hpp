// Replacing a file that another program may read at any time (a Houdini package file, the
// project overrides manifest, a virtual environment's `metadata.json`): readers see the old
// content until one rename puts the complete new content in its place.
#pragma once

#include "base/fs/io_op.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace base::runtime {
class Runtime;
}

namespace zel::core {

// The target's folder must exist. A failure to write the new content is `IoOp` "stage", a
// failure of the rename "commit", both naming the target; the old content then stays and no
// temporary file is left behind.
std::expected<void, base::fs::IoOp> write_file_atomically(const std::filesystem::path& target,
                                                          std::string_view bytes);

// The same write, left out when the target already is a regular file holding exactly these
// bytes: its time and identity then stay, and a sync that changes nothing writes nothing.
std::expected<void, base::fs::IoOp>
write_file_atomically_if_changed(const std::filesystem::path& target, std::string_view bytes);

// The same write as one job on the runtime's blocking pool, awaited: for callers on a task
// thread. A job the runtime dropped (it was shutting down) is a "stage" failure.
std::expected<void, base::fs::IoOp> write_file_atomically_job(base::runtime::Runtime& runtime,
                                                              std::filesystem::path target,
                                                              std::string bytes);

} // namespace zel::core
