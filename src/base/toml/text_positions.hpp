// The parser's (line, column) positions, whose columns count characters, as byte offsets into
// the text. Internal to `base/toml`; built only when a position is asked for.
#pragma once

#include "base/toml/tomlpp.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/toml/read_error.hpp"

namespace base::toml {

class TextPositions {
public:
  // The text must outlive this.
  explicit TextPositions(std::string_view text);

  std::size_t offset(const ::toml::source_position& pos) const;
  Span span(const ::toml::source_region& region) const;

private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
  std::vector<char> ascii_; // per line: one byte per character
};

} // namespace base::toml
