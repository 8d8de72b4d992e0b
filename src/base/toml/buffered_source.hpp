// Reading from the buffered copy of a TOML value, as sections with free-named entries and
// values with alternatives do: the shared JSON-value rules, except that a record given as an
// array with more elements than it has fields is refused ("... elements in sequence").
// Failures inside a buffered copy carry no position of their own; `read_buffered` places them
// at the whole value that was copied.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/codec/codec.hpp"
#include "base/codec/json_value_source.hpp"
#include "base/toml/toml_read.hpp"
#include "base/toml/toml_source.hpp"

namespace base::toml {

class BufferedSource final : public base::codec::Source {
public:
  explicit BufferedSource(const nlohmann::json& value) : inner_(value) {}

  bool peek(base::codec::Kind& kind) override { return sync(inner_.peek(kind)); }
  bool take_null() override { return sync(inner_.take_null()); }
  bool take_bool(bool& out) override { return sync(inner_.take_bool(out)); }
  bool take_number(base::codec::Number& out) override { return sync(inner_.take_number(out)); }
  bool take_string(std::string& out) override { return sync(inner_.take_string(out)); }
  bool take_any(nlohmann::json& out) override { return sync(inner_.take_any(out)); }
  bool skip() override { return sync(inner_.skip()); }

  bool begin_array() override;
  bool next_element(bool& more) override;
  bool end_array() override;

  bool begin_object() override { return sync(inner_.begin_object()); }
  bool next_key(std::string_view& key, bool& more) override {
    return sync(inner_.next_key(key, more));
  }
  bool end_object() override { return sync(inner_.end_object()); }

  bool begin_enum(std::string_view& name, bool& is_map) override {
    return sync(inner_.begin_enum(name, is_map));
  }
  bool end_enum_unit() override { return sync(inner_.end_enum_unit()); }

  bool fail_type(std::string_view expected) override { return sync(inner_.fail_type(expected)); }
  bool fail(std::string message) override { return sync(inner_.fail(std::move(message))); }

private:
  bool sync(bool ok);

  base::codec::JsonValueSource inner_;
  std::vector<std::size_t> taken_; // elements read, per open array
};

// Copies the current value of `source` and reads `out` from the copy with `read(source, out)`;
// a failure inside is reported at the whole value, under the key that holds it.
template <class T, class Read>
bool read_buffered_with(base::codec::Source& source, T& out, Read read) {
  nlohmann::json copy;
  if (!source.take_any(copy))
    return false;
  BufferedSource buffered(copy);
  if (read(buffered, out))
    return true;
  return source.fail(buffered.error().text);
}

// The same, reading `out` through its descriptor.
template <class T> bool read_buffered(base::codec::Source& source, T& out) {
  return read_buffered_with(source, out, [](base::codec::Source& s, T& value) {
    return base::codec::read_into(s, value);
  });
}

// The alternative a string takes: its text, stored in `out` as a `T`.
template <class T = std::string, class Out> auto string_alternative(Out& out) {
  return [&out](BufferedSource& source) {
    std::string text;
    if (!base::codec::read_string(source, text))
      return false;
    out = T{std::move(text)};
    return true;
  };
}

// A value with several untagged shapes: each alternative (a callable taking a fresh
// `BufferedSource` over the copy and returning whether it read) is tried in order and the
// first that reads wins. When none does, their errors are dropped for the one message
// "data did not match any variant of untagged enum {type_name}" at the whole value. A copy
// that cannot be made (numbers beyond 64 bits) fails with its own message instead. A
// date-time matches no shape: its copy would pass for a table that a map or a record of
// optional keys takes.
template <class... Alternatives>
bool read_untagged(base::codec::Source& source, std::string_view type_name,
                   Alternatives&&... alternatives) {
  nlohmann::json copy;
  if (!source.take_any(copy))
    return false;
  if (is_datetime_copy(copy))
    return source.fail(base::codec::untagged_mismatch(type_name));
  const auto attempt = [&copy](auto& alternative) {
    BufferedSource buffered(copy);
    return alternative(buffered);
  };
  if ((attempt(alternatives) || ...))
    return true;
  return source.fail(base::codec::untagged_mismatch(type_name));
}

} // namespace base::toml
