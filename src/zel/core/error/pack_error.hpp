// Errors of packing and signing (`PackError`). Their messages carry the payload's text.
#pragma once

#include "zel/core/error/error_kinds.hpp"

#include <string>

namespace zel::core {

struct PackError : KindedError<PackError> {
  using Io = TransparentIo;
  // `text` is the zip writer's error.
  struct Zip {
    static constexpr std::string_view kName = "Zip";
    std::string text;
    std::string message() const { return "Zip error: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  struct SigningKey {
    static constexpr std::string_view kName = "SigningKey";
    std::string text;
    std::string message() const { return "Invalid signing key: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  // `text` is the rule's error.
  struct IgnorePattern {
    static constexpr std::string_view kName = "IgnorePattern";
    std::string text;
    std::string message() const { return "Ignore pattern error: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  struct GlobPattern {
    static constexpr std::string_view kName = "GlobPattern";
    std::string text;
    std::string message() const { return "Invalid glob pattern: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };

  base::ErrorFamily<Io, Zip, SigningKey, IgnorePattern, GlobPattern> kind;

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> PackError(K&& k)
      : kind(std::forward<K>(k)) {}
};

} // namespace zel::core
