#include "desktop/creator/debug_form.hpp"

#include "base/codec/debug_escape.hpp"

namespace desktop::creator {

std::string debug_optional(const std::optional<std::string>& value) {
  if (!value)
    return "None";
  std::string out = "\"";
  base::codec::append_debug_escaped(out, *value);
  out += '"';
  return out;
}

} // namespace desktop::creator
