// Errors of packing and signing (`PackError`). Their messages carry the payload's text.
#pragma once

#include "zel/core/error/error_chain.hpp"

#include <optional>
#include <string>

namespace zel::core {

struct PackError {
  enum class Kind { Io, Zip, SigningKey, IgnorePattern, GlobPattern };
  Kind kind{};
  std::optional<base::fs::IoOp> io{}; // Io
  std::string text{}; // Zip (the zip writer's text), SigningKey, IgnorePattern (the rule's text),
                      // GlobPattern

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

} // namespace zel::core
