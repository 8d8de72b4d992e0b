// Errors of the package registry client and of the host build choice.
#pragma once

#include "zel/core/error/error_chain.hpp"

#include <optional>
#include <string>

namespace zel::core {

struct RegistryError {
  enum class Kind {
    PackageNotFound,
    VersionNotFound,
    NoCompatibleBuild,
    NetworkError,
    ParseError,
    Io,
    GitError,
    ChecksumMismatch,
    UnknownRegistry,
  };
  Kind kind{};
  std::string name{};    // PackageNotFound, VersionNotFound, NoCompatibleBuild, ChecksumMismatch,
                         // UnknownRegistry
  std::string version{}; // VersionNotFound, NoCompatibleBuild, ChecksumMismatch
  std::string host{};    // NoCompatibleBuild
  std::string text{};    // NetworkError (the HTTP error), ParseError, GitError
  std::optional<base::fs::IoOp> io{}; // Io
  std::string expected{}, actual{};   // ChecksumMismatch

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

} // namespace zel::core
