// Extraction of a downloaded package archive (zip or gzip-compressed tar) into a folder: the
// format from the first bytes, the archive root stripped, climbing paths refused, and only
// regular files and folders written (links and special entries are skipped and logged).
#pragma once

#include "base/archive/zip_error.hpp"
#include "base/fs/io_op.hpp"
#include "zel/core/error/archive_error.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

namespace zel::core {

// Blocks; run it on the blocking pool. `destination` is created with its parents. A failure
// leaves what was written so far in place.
std::expected<void, ArchiveError> extract_archive(const std::filesystem::path& archive,
                                                  const std::filesystem::path& destination);

// The same for an archive already in memory.
std::expected<void, ArchiveError> extract_archive_bytes(std::span<const std::uint8_t> bytes,
                                                        const std::filesystem::path& destination);

std::expected<void, ArchiveError> extract_zip(const std::filesystem::path& archive,
                                              const std::filesystem::path& destination);
std::expected<void, ArchiveError> extract_tar_gz(const std::filesystem::path& archive,
                                                 const std::filesystem::path& destination);

// `ExtractionError` carrying the error's display text.
ArchiveError archive_error_from_zip(const base::archive::ZipError& error);

// The I/O error a zip read failed with: the system's own where it was one, else the
// reader's text (a bad checksum, a corrupt stream).
base::fs::IoError io_error_from_zip(const base::archive::ZipError& error);

} // namespace zel::core
