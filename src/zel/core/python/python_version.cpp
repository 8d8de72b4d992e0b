#include "zel/core/python/python_version.hpp"

#include "base/codec/codec.hpp"

#include <fmt/format.h>
#include <vector>

namespace zel::core {
namespace {

// The texts are those of the number reader whose behaviour the parse keeps.
std::expected<std::uint8_t, std::string_view> parse_u8(std::string_view piece) {
  if (piece.empty())
    return std::unexpected("cannot parse integer from empty string");
  if (piece.front() == '+')
    piece.remove_prefix(1);
  if (piece.empty())
    return std::unexpected("invalid digit found in string");
  // Digits are checked and accumulated in one pass, so an overflow is reported before a
  // later bad digit.
  unsigned value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9')
      return std::unexpected("invalid digit found in string");
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255)
      return std::unexpected("number too large to fit in target type");
  }
  return static_cast<std::uint8_t>(value);
}

} // namespace

std::string python_version_text(const PythonVersion& version) {
  if (version.patch)
    return fmt::format("{}.{}.{}", version.major, version.minor, *version.patch);
  return fmt::format("{}.{}", version.major, version.minor);
}

const base::codec::RecordDesc& describe(base::codec::Tag<PythonVersion>) {
  using base::codec::field;
  static const base::codec::RecordDesc desc =
      base::codec::record<PythonVersion>("PythonVersion",
                                         {
                                             field<&PythonVersion::major>("major"),
                                             field<&PythonVersion::minor>("minor"),
                                             field<&PythonVersion::patch>("patch"),
                                         },
                                         "zel_core::python::types");
  return desc;
}

std::expected<PythonVersion, PythonError> parse_python_version(std::string_view text) {
  if (text.empty())
    return std::unexpected(invalid_version_error(text, "empty version string"));
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = text.find('.', start);
    pieces.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos)
      break;
    start = dot + 1;
  }
  if (pieces.size() > 3)
    return std::unexpected(invalid_version_error(text, "too many version components"));
  std::uint8_t numbers[3] = {0, 0, 0};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    auto number = parse_u8(pieces[i]);
    if (!number)
      return std::unexpected(invalid_version_error(text, std::string("not a numeric component: ") +
                                                             std::string(number.error())));
    numbers[i] = *number;
  }
  PythonVersion version{numbers[0], numbers[1], std::nullopt};
  if (pieces.size() == 3)
    version.patch = numbers[2];
  return version;
}

} // namespace zel::core
