// Errors of the uv tool, Python versions and virtual environments (`PythonError`).
#pragma once

#include "zel/core/error/error_chain.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zel::core {

struct PythonError {
  enum class Kind {
    Io,
    HomeDirNotFound,
    UvDownload,
    UvDownloadStatus,
    UnknownArchiveFormat,
    Zip,
    UvBinaryNotInArchive,
    UvBinaryMissing,
    UvCommand,
    InvalidPythonVersion,
    HoudiniVersionParse,
    UnsupportedHoudiniVersion,
    DependencyVersionConflict,
    PythonVersionConflict,
    RequirementsFile,
    NonUtf8Path,
    VenvVerification,
    MetadataParse,
    MetadataSerialize,
    TaskJoin,
  };
  Kind kind{};
  std::optional<base::fs::IoOp> io{}; // Io
  std::string url{};                  // UvDownload, UvDownloadStatus, UnknownArchiveFormat
  std::uint16_t status = 0;           // UvDownloadStatus
  // The library error's text: HTTP (UvDownload), zip (Zip), JSON (MetadataParse,
  // MetadataSerialize), task join (TaskJoin).
  std::string source{};
  std::filesystem::path path{}; // UvBinaryMissing, NonUtf8Path, VenvVerification, MetadataParse
  std::string context{}, stderr_text{}; // UvCommand
  std::string input{}, reason{};        // InvalidPythonVersion, HoudiniVersionParse (input)
  std::string version{};                // UnsupportedHoudiniVersion
  std::string package{}, existing{},
      requested{};                             // DependencyVersionConflict, PythonVersionConflict
  std::string op{};                            // RequirementsFile
  std::optional<base::fs::IoError> io_error{}; // RequirementsFile

  static PythonError from_io(base::fs::IoOp io) { return {.kind = Kind::Io, .io = std::move(io)}; }

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

// `PythonError::InvalidPythonVersion` holding copies of both texts.
PythonError invalid_version_error(std::string_view input, std::string_view reason);

} // namespace zel::core
