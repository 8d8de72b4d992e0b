#include "zel/core/error/archive_error.hpp"

namespace zel::core {

std::string PackageSourceError::message() const {
  switch (kind) {
  case Kind::InvalidUrl: return "Invalid URL: " + text;
  case Kind::InvalidVersion: return "Invalid version: " + text;
  case Kind::UnsupportedChecksum:
    return "Unsupported checksum format '" + text +
           "': expected 'sha256:<hex>' or a bare 64-char hex digest";
  }
  return {};
}

std::string PackageSourceError::debug() const {
  static constexpr std::string_view kNames[] = {"InvalidUrl", "InvalidVersion",
                                                "UnsupportedChecksum"};
  return DebugForm(kNames[static_cast<int>(kind)]).field("0", text).str();
}

std::string ArchiveError::message() const {
  std::string io_text = io ? io->message() : std::string();
  switch (kind) {
  case Kind::HttpError: return "HTTP request failed: " + text;
  case Kind::DownloadFailed:
    return "Failed to download archive: HTTP " + std::to_string(status) + " - " + status_message;
  case Kind::CacheDirectoryError: return "Failed to create cache directory: " + io_text;
  case Kind::CacheProbeError: return "Failed to probe cache path: " + io_text;
  case Kind::WriteError: return "Failed to write archive to disk: " + io_text;
  case Kind::ExtractionError: return "Failed to extract archive: " + text;
  case Kind::PathTraversalDetected: return "Archive contains path traversal attempt: " + text;
  case Kind::InvalidSource: return "Invalid package source: " + (source ? source->message() : "");
  case Kind::IoError: return "IO error: " + io_text;
  case Kind::ChecksumMismatch: return "Checksum mismatch: expected " + expected + ", got " + actual;
  }
  return {};
}

CauseChain ArchiveError::causes() const {
  switch (kind) {
  case Kind::HttpError: return chain_of_text(text);
  case Kind::InvalidSource: return source ? chain_of(*source) : CauseChain{};
  case Kind::IoError: return io ? chain_of(*io) : CauseChain{};
  default: return {};
  }
}

std::string ArchiveError::debug() const {
  static constexpr std::string_view kNames[] = {
      "HttpError",  "DownloadFailed",  "CacheDirectoryError",   "CacheProbeError",
      "WriteError", "ExtractionError", "PathTraversalDetected", "InvalidSource",
      "IoError",    "ChecksumMismatch"};
  DebugForm form(kNames[static_cast<int>(kind)]);
  switch (kind) {
  case Kind::HttpError:
  case Kind::ExtractionError:
  case Kind::PathTraversalDetected: form.field("0", text); break;
  case Kind::DownloadFailed: form.number("status", status).field("message", status_message); break;
  case Kind::CacheDirectoryError:
  case Kind::CacheProbeError:
  case Kind::WriteError:
  case Kind::IoError:
    if (io)
      form.nested("0", debug_of(*io));
    break;
  case Kind::InvalidSource:
    if (source)
      form.nested("0", source->debug());
    break;
  case Kind::ChecksumMismatch: form.field("expected", expected).field("actual", actual); break;
  }
  return form.str();
}

} // namespace zel::core
