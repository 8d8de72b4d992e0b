// One SHA-256 content checksum over a directory tree: the slash-form relative path and the
// bytes of every regular file, in component-wise path order. Times, modes and listing order
// play no part; links, folders and ".zel-checksum" files contribute nothing.
#pragma once

#include "base/fs/io_op.hpp"
#include "zel/core/error/archive_error.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zel::core {

// 64 lower-case hexadecimal digits. A root that is a regular file hashes as that file's
// bytes alone. Blocks while it reads; where two of the cores the process may run on are free,
// the files of a tree of more than a few are opened ahead on one thread of its own (on a
// machine busy elsewhere a second thread only waits for its turn and costs more CPU).
std::expected<std::string, base::fs::IoOp> compute_tree_hash(const std::filesystem::path& root);
// The same digest, the files opened ahead on a thread of its own or, without `open_ahead`,
// every file opened on the calling thread.
std::expected<std::string, base::fs::IoOp> compute_tree_hash(const std::filesystem::path& root,
                                                             bool open_ahead);

// The order files are fed in, of relative paths ('/'-joined bytes): component-wise bytes, the
// separator below every byte a name can hold, so "a/b" comes before "a-b" and a path before
// the paths below it.
bool tree_hash_path_less(std::string_view a, std::string_view b);

// For the archive fetcher: a failure becomes `ArchiveError::IoError` whose I/O error
// carries the `IoOp` text ("IO error: failed to ...").
std::expected<std::string, ArchiveError> compute_tree_hash_for_fetch(std::filesystem::path root);

} // namespace zel::core
