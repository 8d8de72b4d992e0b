#include "base/toml/buffered_read.hpp"

#include "base/toml/toml_read.hpp"

namespace base::toml {

namespace codec = base::codec;

bool holds_datetime(const codec::Buffered& buffered) {
  const auto probe = buffered.open();
  codec::Kind kind;
  std::string_view key;
  bool more = false;
  if (!probe->peek(kind) || kind != codec::Kind::Object || !probe->begin_object() ||
      !probe->next_key(key, more) || !more || key != kDatetimeMarker || !probe->skip())
    return false;
  return probe->next_key(key, more) && !more;
}

} // namespace base::toml
