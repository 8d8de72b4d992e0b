#include "base/toml/buffered_source.hpp"

#include <fmt/format.h>

namespace base::toml {

namespace codec = base::codec;

bool BufferedSource::sync(bool ok) {
  if (!ok && !failed_ && inner_.failed()) {
    failed_ = true;
    error_ = inner_.error();
  }
  return ok && !failed_;
}

bool BufferedSource::begin_array() {
  if (!sync(inner_.begin_array()))
    return false;
  taken_.push_back(0);
  return true;
}

bool BufferedSource::next_element(bool& more) {
  if (!sync(inner_.next_element(more)))
    return false;
  if (more)
    ++taken_.back();
  return true;
}

bool BufferedSource::end_array() {
  if (failed_)
    return false;
  const std::size_t taken = taken_.back();
  taken_.pop_back();
  // Elements nobody asked for: counted, then refused with the number that was wanted.
  std::size_t length = taken;
  for (bool more = true;;) {
    if (!sync(inner_.next_element(more)))
      return false;
    if (!more)
      break;
    ++length;
  }
  if (!sync(inner_.end_array()))
    return false;
  if (length == taken)
    return true;
  return fail(codec::invalid_length(length, taken == 1
                                                ? std::string("1 element in sequence")
                                                : fmt::format("{} elements in sequence", taken)));
}

} // namespace base::toml
