// The Python version record and the parse of a version text such as "3.11" or "3.11.4".
#pragma once

#include "zel/core/error/python_error.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace zel::core {

struct PythonVersion {
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
  std::optional<std::uint8_t> patch;

  friend bool operator==(const PythonVersion&, const PythonVersion&) = default;
};

// Up to three '.'-separated unsigned 8-bit numbers; a missing minor is 0, a missing patch
// absent. Fails with `PythonError::InvalidPythonVersion`.
std::expected<PythonVersion, PythonError> parse_python_version(std::string_view text);

} // namespace zel::core
