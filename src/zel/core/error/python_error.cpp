#include "zel/core/error/python_error.hpp"

#include <fmt/format.h>

namespace zel::core {

PythonError invalid_version_error(std::string_view input, std::string_view reason) {
  return {.kind = PythonError::Kind::InvalidPythonVersion,
          .input = std::string(input),
          .reason = std::string(reason)};
}

std::string PythonError::message() const {
  switch (kind) {
  case Kind::Io: return io ? io->message() : std::string();
  case Kind::HomeDirNotFound:
    return fmt::format("Could not locate the user's home directory ({}). ZEL stores its tools, "
                       "caches, and venvs under ~/.zel — set the variable or run from a shell "
                       "where it is available.",
                       "%USERPROFILE%");
  case Kind::UvDownload: return "Failed to download UV from " + url;
  case Kind::UvDownloadStatus:
    return fmt::format("Failed to download UV: HTTP {} from {}", http_status_text(status), url);
  case Kind::UnknownArchiveFormat: return "Unknown archive format: " + url;
  case Kind::Zip: return "Failed to read UV zip archive";
  case Kind::UvBinaryNotInArchive: return "UV binary not found in archive";
  case Kind::UvBinaryMissing: return "UV binary not found after extraction at " + path.string();
  case Kind::UvCommand: return context + ": " + stderr_text;
  case Kind::InvalidPythonVersion:
    return fmt::format("Invalid Python version '{}': {}", input, reason);
  case Kind::HoudiniVersionParse:
    return fmt::format("Could not parse Houdini version '{}': expected a numeric major version "
                       "(e.g. '21' or '20.5')",
                       input);
  case Kind::UnsupportedHoudiniVersion:
    return fmt::format("No Python version mapping for Houdini {}; supported versions are 20.5+, "
                       "21, 22. Houdini 19.x (Python 3.7) and 20.0–20.4 (Python 3.9) are past "
                       "EOL.",
                       version);
  case Kind::DependencyVersionConflict:
    return fmt::format("Conflicting versions for package {}: {} vs {}", package, existing,
                       requested);
  case Kind::PythonVersionConflict:
    return fmt::format("Conflicting Python versions: {} vs {}", existing, requested);
  case Kind::RequirementsFile: return fmt::format("Failed to {} temporary requirements file", op);
  case Kind::NonUtf8Path: return "Venv Python path is not UTF-8: " + path.string();
  case Kind::VenvVerification:
    return fmt::format("uv reported success but {} is missing the installed packages",
                       path.string());
  case Kind::MetadataParse: return "Failed to parse venv metadata at " + path.string();
  case Kind::MetadataSerialize: return "Failed to serialize venv metadata";
  case Kind::TaskJoin: return "Background task failed";
  }
  return {};
}

CauseChain PythonError::causes() const {
  switch (kind) {
  case Kind::Io: return io ? chain_of(io->source) : CauseChain{};
  case Kind::UvDownload:
  case Kind::Zip:
  case Kind::MetadataParse:
  case Kind::MetadataSerialize:
  case Kind::TaskJoin: return chain_of_text(source);
  case Kind::RequirementsFile: return io_error ? chain_of(*io_error) : CauseChain{};
  default: return {};
  }
}

std::string PythonError::debug() const {
  static constexpr std::string_view kNames[] = {"Io",
                                                "HomeDirNotFound",
                                                "UvDownload",
                                                "UvDownloadStatus",
                                                "UnknownArchiveFormat",
                                                "Zip",
                                                "UvBinaryNotInArchive",
                                                "UvBinaryMissing",
                                                "UvCommand",
                                                "InvalidPythonVersion",
                                                "HoudiniVersionParse",
                                                "UnsupportedHoudiniVersion",
                                                "DependencyVersionConflict",
                                                "PythonVersionConflict",
                                                "RequirementsFile",
                                                "NonUtf8Path",
                                                "VenvVerification",
                                                "MetadataParse",
                                                "MetadataSerialize",
                                                "TaskJoin"};
  DebugForm form(kNames[static_cast<int>(kind)]);
  switch (kind) {
  case Kind::Io:
    if (io)
      form.nested("0", debug_of(*io));
    break;
  case Kind::HomeDirNotFound:
  case Kind::UvBinaryNotInArchive: break;
  case Kind::UvDownload: form.field("url", url).field("source", source); break;
  case Kind::UvDownloadStatus: form.field("url", url).number("status", status); break;
  case Kind::UnknownArchiveFormat: form.field("url", url); break;
  case Kind::Zip:
  case Kind::MetadataSerialize:
  case Kind::TaskJoin: form.field("0", source); break;
  case Kind::UvBinaryMissing:
  case Kind::NonUtf8Path: form.field("path", path); break;
  case Kind::UvCommand: form.field("context", context).field("stderr", stderr_text); break;
  case Kind::InvalidPythonVersion: form.field("input", input).field("reason", reason); break;
  case Kind::HoudiniVersionParse: form.field("input", input); break;
  case Kind::UnsupportedHoudiniVersion: form.field("version", version); break;
  case Kind::DependencyVersionConflict:
    form.field("package", package).field("existing", existing).field("requested", requested);
    break;
  case Kind::PythonVersionConflict:
    form.field("existing", existing).field("requested", requested);
    break;
  case Kind::RequirementsFile:
    form.field("op", op);
    if (io_error)
      form.nested("source", debug_of(*io_error));
    break;
  case Kind::VenvVerification: form.field("site_packages", path); break;
  case Kind::MetadataParse: form.field("path", path).field("source", source); break;
  }
  return form.str();
}

} // namespace zel::core
