#include "zel/core/error/python_error.hpp"

#include <fmt/format.h>

namespace zel::core {

PythonError invalid_version_error(std::string_view input, std::string_view reason) {
  return PythonError::InvalidPythonVersion{std::string(input), std::string(reason)};
}

std::string PythonError::HomeDirNotFound::message() const {
  return fmt::format("Could not locate the user's home directory ({}). ZEL stores its tools, "
                     "caches, and venvs under ~/.zel — set the variable or run from a shell "
                     "where it is available.",
                     "%USERPROFILE%");
}

std::string PythonError::UvDownloadStatus::message() const {
  return fmt::format("Failed to download UV: HTTP {} from {}", http_status_text(status), url);
}

std::string PythonError::UvChecksum::message() const {
  return fmt::format("Checksum mismatch for {}: expected {}, got {}", url, expected, actual);
}

std::string PythonError::IndexUnreachable::message() const {
  if (missing.empty())
    return "The Python package index cannot be reached, and uv could not answer from its cache: " +
           stderr_text;
  return fmt::format("The Python package index cannot be reached, and uv's cache has nothing for "
                     "{}; connect once to fetch it",
                     missing);
}

std::string PythonError::InvalidPythonVersion::message() const {
  return fmt::format("Invalid Python version '{}': {}", input, reason);
}

std::string PythonError::HoudiniVersionParse::message() const {
  return fmt::format("Could not parse Houdini version '{}': expected a numeric major version "
                     "(e.g. '21' or '20.5')",
                     input);
}

std::string PythonError::UnsupportedHoudiniVersion::message() const {
  return fmt::format("No Python version mapping for Houdini {}; supported versions are 20.5+, "
                     "21, 22. Houdini 19.x (Python 3.7) and 20.0–20.4 (Python 3.9) are past "
                     "EOL.",
                     version);
}

std::string PythonError::DependencyVersionConflict::message() const {
  return fmt::format("Conflicting versions for package {}: {} vs {}", package, existing, requested);
}

std::string PythonError::PythonVersionConflict::message() const {
  return fmt::format("Conflicting Python versions: {} vs {}", existing, requested);
}

std::string PythonError::RequirementsFile::message() const {
  return fmt::format("Failed to {} temporary requirements file", op);
}

std::string PythonError::VenvVerification::message() const {
  return fmt::format("uv reported success but {} is missing the installed packages",
                     site_packages.string());
}

} // namespace zel::core
