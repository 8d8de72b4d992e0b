// Errors of the package registry client and of the host build choice.
#pragma once

#include "zel/core/error/error_kinds.hpp"

#include <string>

namespace zel::core {

struct RegistryError : KindedError<RegistryError> {
  struct PackageNotFound {
    static constexpr std::string_view kName = "PackageNotFound";
    std::string name;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("name", name); }
  };
  struct VersionNotFound {
    static constexpr std::string_view kName = "VersionNotFound";
    std::string name;
    std::string version;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("name", name).field("version", version); }
  };
  struct NoCompatibleBuild {
    static constexpr std::string_view kName = "NoCompatibleBuild";
    std::string name;
    std::string version;
    std::string host;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("name", name).field("version", version).field("host", host);
    }
  };
  // `text` is the HTTP client's error. The message carries it already, so it is no cause of
  // its own: an error chain names it once.
  struct NetworkError {
    static constexpr std::string_view kName = "NetworkError";
    std::string text;
    // The registry could not be asked at all (no name, no connection, no answer in time), as
    // opposed to one that answered with an error status.
    bool unreachable = false;
    std::string message() const { return "Failed to connect to registry: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  struct ParseError {
    static constexpr std::string_view kName = "ParseError";
    std::string text;
    std::string message() const { return "Failed to parse registry data: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  using Io = TransparentIo;
  struct GitError {
    static constexpr std::string_view kName = "GitError";
    std::string text;
    std::string message() const { return "Git operation failed: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  struct ChecksumMismatch {
    static constexpr std::string_view kName = "ChecksumMismatch";
    std::string name;
    std::string version;
    std::string expected;
    std::string actual;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("name", name)
          .field("version", version)
          .field("expected", expected)
          .field("actual", actual);
    }
  };
  struct UnknownRegistry {
    static constexpr std::string_view kName = "UnknownRegistry";
    std::string name;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("name", name); }
  };

  base::ErrorFamily<PackageNotFound, VersionNotFound, NoCompatibleBuild, NetworkError, ParseError,
                    Io, GitError, ChecksumMismatch, UnknownRegistry>
      kind;

  // The registry could not be asked: what it holds is unknown, not absent or broken.
  bool unreachable() const {
    const auto* network = get_if<NetworkError>();
    return network != nullptr && network->unreachable;
  }

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> RegistryError(K&& k)
      : kind(std::forward<K>(k)) {}
};

} // namespace zel::core
