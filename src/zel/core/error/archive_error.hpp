// Errors of archive download, cache and extraction (`ArchiveError`), and of a package
// source's URL, version or checksum text (`PackageSourceError`).
#pragma once

#include "zel/core/error/error_kinds.hpp"

#include <cstdint>
#include <string>

namespace zel::core {

struct PackageSourceError : KindedError<PackageSourceError> {
  struct InvalidUrl {
    static constexpr std::string_view kName = "InvalidUrl";
    std::string text;
    std::string message() const { return "Invalid URL: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  struct InvalidVersion {
    static constexpr std::string_view kName = "InvalidVersion";
    std::string text;
    std::string message() const { return "Invalid version: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  struct UnsupportedChecksum {
    static constexpr std::string_view kName = "UnsupportedChecksum";
    std::string text;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };

  // A name that cannot become part of a folder name.
  struct InvalidName {
    static constexpr std::string_view kName = "InvalidName";
    std::string text;
    std::string message() const { return "Invalid package name: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };

  base::ErrorFamily<InvalidUrl, InvalidVersion, UnsupportedChecksum, InvalidName> kind;

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> PackageSourceError(K&& k)
      : kind(std::forward<K>(k)) {}
};

struct ArchiveError : KindedError<ArchiveError> {
  // `text` is the HTTP client's error; as for the registry's network error, the message
  // carries it and it is no cause of its own.
  struct HttpError {
    static constexpr std::string_view kName = "HttpError";
    std::string text;
    std::string message() const { return "HTTP request failed: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  struct DownloadFailed {
    static constexpr std::string_view kName = "DownloadFailed";
    std::uint16_t status = 0;
    std::string status_message;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.number("status", status).field("message", status_message);
    }
  };
  struct CacheDirectoryError {
    static constexpr std::string_view kName = "CacheDirectoryError";
    base::fs::IoError io;
    std::string message() const { return "Failed to create cache directory: " + io.message(); }
    void debug_fields(DebugForm& form) const { form.nested("0", debug_of(io)); }
  };
  struct CacheProbeError {
    static constexpr std::string_view kName = "CacheProbeError";
    base::fs::IoError io;
    std::string message() const { return "Failed to probe cache path: " + io.message(); }
    void debug_fields(DebugForm& form) const { form.nested("0", debug_of(io)); }
  };
  struct WriteError {
    static constexpr std::string_view kName = "WriteError";
    base::fs::IoError io;
    std::string message() const { return "Failed to write archive to disk: " + io.message(); }
    void debug_fields(DebugForm& form) const { form.nested("0", debug_of(io)); }
  };
  struct ExtractionError {
    static constexpr std::string_view kName = "ExtractionError";
    std::string text;
    std::string message() const { return "Failed to extract archive: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  struct PathTraversalDetected {
    static constexpr std::string_view kName = "PathTraversalDetected";
    std::string path;
    std::string message() const { return "Archive contains path traversal attempt: " + path; }
    void debug_fields(DebugForm& form) const { form.field("0", path); }
  };
  struct InvalidSource {
    static constexpr std::string_view kName = "InvalidSource";
    PackageSourceError source;
    std::string message() const { return "Invalid package source: " + source.message(); }
    CauseChain causes() const { return chain_of(source); }
    void debug_fields(DebugForm& form) const { form.nested("0", source.debug()); }
  };
  struct IoError {
    static constexpr std::string_view kName = "IoError";
    base::fs::IoError io;
    std::string message() const { return "IO error: " + io.message(); }
    CauseChain causes() const { return chain_of(io); }
    void debug_fields(DebugForm& form) const { form.nested("0", debug_of(io)); }
  };
  struct ChecksumMismatch {
    static constexpr std::string_view kName = "ChecksumMismatch";
    std::string expected;
    std::string actual;
    std::string message() const {
      return "Checksum mismatch: expected " + expected + ", got " + actual;
    }
    void debug_fields(DebugForm& form) const {
      form.field("expected", expected).field("actual", actual);
    }
  };

  base::ErrorFamily<HttpError, DownloadFailed, CacheDirectoryError, CacheProbeError, WriteError,
                    ExtractionError, PathTraversalDetected, InvalidSource, IoError,
                    ChecksumMismatch>
      kind;

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> ArchiveError(K&& k)
      : kind(std::forward<K>(k)) {}

  static ArchiveError extraction(std::string text) { return ExtractionError{std::move(text)}; }
  static ArchiveError traversal(std::string path) { return PathTraversalDetected{std::move(path)}; }
  static ArchiveError io_error(base::fs::IoError io) { return IoError{std::move(io)}; }
};

} // namespace zel::core
