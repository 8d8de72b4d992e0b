// Errors of archive download, cache and extraction (`ArchiveError`), and of a package
// source's URL, version or checksum text (`PackageSourceError`).
#pragma once

#include "zel/core/error/error_chain.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zel::core {

struct PackageSourceError {
  enum class Kind { InvalidUrl, InvalidVersion, UnsupportedChecksum };
  Kind kind{};
  std::string text{};

  std::string message() const;
  CauseChain causes() const { return {}; }
  std::string debug() const;
};

struct ArchiveError {
  enum class Kind {
    HttpError,
    DownloadFailed,
    CacheDirectoryError,
    CacheProbeError,
    WriteError,
    ExtractionError,
    PathTraversalDetected,
    InvalidSource,
    IoError,
    ChecksumMismatch,
  };
  Kind kind{};
  std::string text{};       // HttpError (the HTTP error), ExtractionError, PathTraversalDetected
  std::uint16_t status = 0; // DownloadFailed
  std::string status_message{}; // DownloadFailed
  std::optional<base::fs::IoError>
      io{}; // CacheDirectoryError, CacheProbeError, WriteError, IoError
  std::optional<PackageSourceError> source{}; // InvalidSource
  std::string expected{}, actual{};           // ChecksumMismatch

  static ArchiveError extraction(std::string text) {
    return {.kind = Kind::ExtractionError, .text = std::move(text)};
  }
  static ArchiveError traversal(std::string path) {
    return {.kind = Kind::PathTraversalDetected, .text = std::move(path)};
  }
  static ArchiveError io_error(base::fs::IoError io) {
    return {.kind = Kind::IoError, .io = std::move(io)};
  }

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

} // namespace zel::core
