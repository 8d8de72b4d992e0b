// One SHA-256 content checksum over a directory tree: the slash-form relative path and the
// bytes of every regular file, in component-wise path order. Times, modes and listing order
// play no part; links, folders and ".zel-checksum" files contribute nothing.
#pragma once

#include "base/fs/io_op.hpp"
#include "zel/core/error/archive_error.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace zel::core {

// 64 lower-case hexadecimal digits. A root that is a regular file hashes as that file's
// bytes alone. Blocks while it reads; a tree of more than a few files is read ahead on a few
// threads of its own.
std::expected<std::string, base::fs::IoOp> compute_tree_hash(const std::filesystem::path& root);
// The same digest with `readers` threads reading ahead; 0 reads every file on the calling
// thread.
std::expected<std::string, base::fs::IoOp> compute_tree_hash(const std::filesystem::path& root,
                                                             unsigned readers);

// For the archive fetcher: a failure becomes `ArchiveError::IoError` whose I/O error
// carries the `IoOp` text ("IO error: failed to ...").
std::expected<std::string, ArchiveError> compute_tree_hash_for_fetch(std::filesystem::path root);

} // namespace zel::core
