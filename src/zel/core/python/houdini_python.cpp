#include "zel/core/python/houdini_python.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zel::core {
namespace {

// An unsigned 32-bit decimal number with at most one leading '+'.
std::optional<std::uint32_t> parse_u32(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+')
    piece.remove_prefix(1);
  if (piece.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFF'FFFFu)
      return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

} // namespace

std::expected<PythonVersion, PythonError> python_version_for_houdini(std::string_view houdini) {
  const std::size_t first_dot = houdini.find('.');
  const auto major = parse_u32(houdini.substr(0, first_dot));
  if (!major)
    return std::unexpected(PythonError::HoudiniVersionParse{std::string(houdini)});
  bool minor_at_least_5 = false;
  if (first_dot != std::string_view::npos) {
    std::string_view rest = houdini.substr(first_dot + 1);
    const auto minor = parse_u32(rest.substr(0, rest.find('.')));
    minor_at_least_5 = minor && *minor >= 5;
  }
  switch (*major) {
  case 20:
    if (minor_at_least_5)
      return PythonVersion{3, 11, std::nullopt};
    break;
  case 21: return PythonVersion{3, 11, std::nullopt};
  case 22: return PythonVersion{3, 13, std::nullopt};
  default: break;
  }
  return std::unexpected(PythonError::UnsupportedHoudiniVersion{std::string(houdini)});
}

} // namespace zel::core
