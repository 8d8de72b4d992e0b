// The Python version record, its text form ("3.11", "3.11.4"), the parse of such a text, and
// its JSON form inside a virtual environment's `metadata.json`.
#pragma once

#include "base/codec/descriptor.hpp"
#include "zel/core/error/python_error.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zel::core {

struct PythonVersion {
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
  std::optional<std::uint8_t> patch;

  // 3.11 and 3.11.0 differ: a patch never equals its absence.
  friend bool operator==(const PythonVersion&, const PythonVersion&) = default;
};

// "{major}.{minor}", with ".{patch}" when there is one.
std::string python_version_text(const PythonVersion& version);

// Up to three '.'-separated unsigned 8-bit numbers; a missing minor is 0, a missing patch
// absent. Fails with `PythonError::InvalidPythonVersion`.
std::expected<PythonVersion, PythonError> parse_python_version(std::string_view text);

// Keys `major`, `minor`, `patch` (null or absent: no patch); unknown keys skipped.
const base::codec::RecordDesc& describe(base::codec::Tag<PythonVersion>);

} // namespace zel::core
