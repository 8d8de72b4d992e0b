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
    // The registry could not be asked (no name, no connection, no answer in time, or a gateway
    // before it answering that it is down: 502, 503, 504), as opposed to one that answered
    // with an error of its own.
    bool unreachable = false;
    // The status that came back, 0 when none did: a registry that answered is never said to
    // have failed to connect.
    int status = 0;
    // The configured name of the registry asked, when known.
    std::string registry = {};
    std::string message() const {
      return (status != 0 ? "Registry answered " : "Failed to connect to registry: ") + text;
    }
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
    // The index was never cloned and its clone failed: the registry could not be asked.
    bool unreachable = false;
    std::string registry = {}; // the configured name, for a failed clone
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
    if (const auto* network = get_if<NetworkError>())
      return network->unreachable;
    const auto* git = get_if<GitError>();
    return git != nullptr && git->unreachable;
  }

  // The name of the registry that could not be asked; empty when it was asked, or is unknown.
  std::string_view unreachable_registry() const {
    if (!unreachable())
      return {};
    if (const auto* network = get_if<NetworkError>())
      return network->registry;
    return get_if<GitError>()->registry;
  }

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> RegistryError(K&& k)
      : kind(std::forward<K>(k)) {}
};

} // namespace zel::core
