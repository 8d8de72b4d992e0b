#include "zel/core/error/archive_error.hpp"

namespace zel::core {

std::string PackageSourceError::UnsupportedChecksum::message() const {
  return "Unsupported checksum format '" + text +
         "': expected 'sha256:<hex>' or a bare 64-char hex digest";
}

std::string ArchiveError::DownloadFailed::message() const {
  return "Failed to download archive: HTTP " + std::to_string(status) + " - " + status_message;
}

} // namespace zel::core
