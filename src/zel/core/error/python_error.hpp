// Errors of the uv tool, Python versions and virtual environments (`PythonError`).
#pragma once

#include "zel/core/error/error_kinds.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zel::core {

struct PythonError : KindedError<PythonError> {
  using Io = TransparentIo;
  struct HomeDirNotFound {
    static constexpr std::string_view kName = "HomeDirNotFound";
    std::string message() const;
  };
  // `source` is the HTTP client's error.
  struct UvDownload {
    static constexpr std::string_view kName = "UvDownload";
    std::string url;
    std::string source;
    std::string message() const { return "Failed to download UV from " + url; }
    CauseChain causes() const { return chain_of_text(source); }
    void debug_fields(DebugForm& form) const { form.field("url", url).field("source", source); }
  };
  struct UvDownloadStatus {
    static constexpr std::string_view kName = "UvDownloadStatus";
    std::string url;
    std::uint16_t status = 0;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("url", url).number("status", status); }
  };
  // The downloaded archive does not match the release's published SHA-256.
  struct UvChecksum {
    static constexpr std::string_view kName = "UvChecksum";
    std::string url;
    std::string expected;
    std::string actual;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("url", url).field("expected", expected).field("actual", actual);
    }
  };
  struct UnknownArchiveFormat {
    static constexpr std::string_view kName = "UnknownArchiveFormat";
    std::string url;
    std::string message() const { return "Unknown archive format: " + url; }
    void debug_fields(DebugForm& form) const { form.field("url", url); }
  };
  // `source` is the zip reader's error.
  struct Zip {
    static constexpr std::string_view kName = "Zip";
    std::string source;
    std::string message() const { return "Failed to read UV zip archive"; }
    CauseChain causes() const { return chain_of_text(source); }
    void debug_fields(DebugForm& form) const { form.field("0", source); }
  };
  struct UvBinaryNotInArchive {
    static constexpr std::string_view kName = "UvBinaryNotInArchive";
    std::string message() const { return "UV binary not found in archive"; }
  };
  struct UvBinaryMissing {
    static constexpr std::string_view kName = "UvBinaryMissing";
    std::filesystem::path path;
    std::string message() const {
      return "UV binary not found after extraction at " + path.string();
    }
    void debug_fields(DebugForm& form) const { form.field("path", path); }
  };
  struct UvCommand {
    static constexpr std::string_view kName = "UvCommand";
    std::string context;
    std::string stderr_text;
    std::string message() const { return context + ": " + stderr_text; }
    void debug_fields(DebugForm& form) const {
      form.field("context", context).field("stderr", stderr_text);
    }
  };
  // uv could not reach the package index (or the host of a Python download), and the same
  // command run offline could not answer from uv's cache either. `missing` names what the cache
  // lacks, joined with ", " (empty when uv's words name nothing); `stderr_text` is what the
  // offline run said.
  struct IndexUnreachable {
    static constexpr std::string_view kName = "IndexUnreachable";
    std::string missing;
    std::string stderr_text;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("missing", missing).field("stderr", stderr_text);
    }
  };
  struct InvalidPythonVersion {
    static constexpr std::string_view kName = "InvalidPythonVersion";
    std::string input;
    std::string reason;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("input", input).field("reason", reason); }
  };
  struct HoudiniVersionParse {
    static constexpr std::string_view kName = "HoudiniVersionParse";
    std::string input;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("input", input); }
  };
  struct UnsupportedHoudiniVersion {
    static constexpr std::string_view kName = "UnsupportedHoudiniVersion";
    std::string version;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("version", version); }
  };
  struct DependencyVersionConflict {
    static constexpr std::string_view kName = "DependencyVersionConflict";
    std::string package;
    std::string existing;
    std::string requested;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("package", package).field("existing", existing).field("requested", requested);
    }
  };
  struct PythonVersionConflict {
    static constexpr std::string_view kName = "PythonVersionConflict";
    std::string existing;
    std::string requested;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("existing", existing).field("requested", requested);
    }
  };
  // `op` is the verb ("create", "write").
  struct RequirementsFile {
    static constexpr std::string_view kName = "RequirementsFile";
    std::string op;
    base::fs::IoError io;
    std::string message() const;
    CauseChain causes() const { return chain_of(io); }
    void debug_fields(DebugForm& form) const {
      form.field("op", op).nested("source", debug_of(io));
    }
  };
  struct NonUtf8Path {
    static constexpr std::string_view kName = "NonUtf8Path";
    std::filesystem::path path;
    std::string message() const { return "Venv Python path is not UTF-8: " + path.string(); }
    void debug_fields(DebugForm& form) const { form.field("path", path); }
  };
  struct VenvVerification {
    static constexpr std::string_view kName = "VenvVerification";
    std::filesystem::path site_packages;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("site_packages", site_packages); }
  };
  // `source` is the JSON reader's error.
  struct MetadataParse {
    static constexpr std::string_view kName = "MetadataParse";
    std::filesystem::path path;
    std::string source;
    std::string message() const { return "Failed to parse venv metadata at " + path.string(); }
    CauseChain causes() const { return chain_of_text(source); }
    void debug_fields(DebugForm& form) const { form.field("path", path).field("source", source); }
  };
  // `source` is the JSON writer's error.
  struct MetadataSerialize {
    static constexpr std::string_view kName = "MetadataSerialize";
    std::string source;
    std::string message() const { return "Failed to serialize venv metadata"; }
    CauseChain causes() const { return chain_of_text(source); }
    void debug_fields(DebugForm& form) const { form.field("0", source); }
  };
  // `source` is the failed task's error.
  struct TaskJoin {
    static constexpr std::string_view kName = "TaskJoin";
    std::string source;
    std::string message() const { return "Background task failed"; }
    CauseChain causes() const { return chain_of_text(source); }
    void debug_fields(DebugForm& form) const { form.field("0", source); }
  };

  base::ErrorFamily<Io, HomeDirNotFound, UvDownload, UvDownloadStatus, UvChecksum,
                    UnknownArchiveFormat, Zip, UvBinaryNotInArchive, UvBinaryMissing, UvCommand,
                    IndexUnreachable, InvalidPythonVersion, HoudiniVersionParse,
                    UnsupportedHoudiniVersion, DependencyVersionConflict, PythonVersionConflict,
                    RequirementsFile, NonUtf8Path, VenvVerification, MetadataParse,
                    MetadataSerialize, TaskJoin>
      kind;

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> PythonError(K&& k)
      : kind(std::forward<K>(k)) {}

  static PythonError from_io(base::fs::IoOp io) { return Io{std::move(io)}; }
};

// `PythonError::InvalidPythonVersion` holding copies of both texts.
PythonError invalid_version_error(std::string_view input, std::string_view reason);

} // namespace zel::core
