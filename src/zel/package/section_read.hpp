// Helpers the section readers share: a string checked by a parser, a table of free keys read
// into an ordered map, a field read and written by a section's own functions, the `houdini`
// requirement field of `[compat]` and of runtime conditions, and a whole section read from its
// TOML value.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/codec/codec.hpp"
#include "base/codec/ordered_map.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_source.hpp"
#include "base/toml/toml_value.hpp"
#include "zel/package/houdini_requirement.hpp"

namespace zel::package {

// A TOML table ("a map" otherwise), each entry's value read by `read_value(source, V&)`, or
// `read_value(source, V&, key)`, in the source's key order.
template <class V, class ReadValue>
bool read_ordered_map(base::codec::Source& source, base::codec::OrderedMap<V>& out,
                      ReadValue read_value) {
  namespace codec = base::codec;
  if (!codec::expect_kind(source, codec::Kind::Object, "a map") || !source.begin_object())
    return false;
  base::codec::OrderedMap<V> map;
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!source.next_key(key, more))
      return false;
    if (!more)
      break;
    std::string owned(key);
    V value{};
    bool read = false;
    if constexpr (std::is_invocable_v<ReadValue&, codec::Source&, V&, std::string_view>)
      read = read_value(source, value, key);
    else
      read = read_value(source, value);
    if (!read) {
      source.settle_deferred(codec::Kind::Object);
      return false;
    }
    map.insert_or_assign(std::move(owned), std::move(value));
  }
  if (!source.end_object())
    return false;
  out = std::move(map);
  return true;
}

// A string that `parse` must accept, stored in `out`; a refusal fails with `message` of it.
template <class Parse, class Message, class Out>
bool read_parsed_string(base::codec::Source& source, Parse parse, Message message, Out& out) {
  std::string text;
  if (!base::codec::read_string(source, text))
    return false;
  auto parsed = parse(std::move(text));
  if (!parsed)
    return source.fail(message(parsed.error()));
  out = std::move(*parsed);
  return true;
}

// A field of `Member` read with `read(source, V&)` and written with `write(sink, const V&)`.
// A `std::optional` member is none when its key is absent (also as a missing array element)
// and left out when written; any other member is required until `.defaulted()`.
template <auto Member, auto Read, auto Write>
base::codec::Field section_field(std::string_view key) {
  namespace codec = base::codec;
  using C = typename codec::detail::member_traits<Member>::record;
  using M = typename codec::detail::member_traits<Member>::value;
  codec::Field f;
  f.key = key;
  if constexpr (codec::detail::is_optional<M>::value) {
    f.presence = codec::Presence::OptionalDefaulted;
    f.omit_none = true;
    f.ops.read = [](codec::Source& source, void* record) {
      return Read(source, (static_cast<C*>(record)->*Member).emplace());
    };
    f.ops.write = [](codec::Sink& sink, const void* record) {
      const M& value = static_cast<const C*>(record)->*Member;
      if (value) {
        Write(sink, *value);
      } else {
        sink.null();
      }
    };
    f.ops.is_none = [](const void* record) {
      return !(static_cast<const C*>(record)->*Member).has_value();
    };
    f.ops.reset = [](void* record) { (static_cast<C*>(record)->*Member).reset(); };
  } else {
    f.ops.read = [](codec::Source& source, void* record) {
      return Read(source, static_cast<C*>(record)->*Member);
    };
    f.ops.write = [](codec::Sink& sink, const void* record) {
      Write(sink, static_cast<const C*>(record)->*Member);
    };
  }
  return f;
}

// `houdini`: a string that must compile as a Houdini requirement, kept as written. Absent, also
// as a missing element of the positional form: no requirement.
template <auto Member> base::codec::Field houdini_requirement_field() {
  namespace codec = base::codec;
  using C = typename codec::detail::member_traits<Member>::record;
  codec::Field f;
  f.key = "houdini";
  f.presence = codec::Presence::OptionalDefaulted;
  f.ops.read = [](codec::Source& source, void* record) {
    return read_parsed_string(source, parse_houdini_range, fmt_condition_error,
                              static_cast<C*>(record)->*Member);
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    const auto& houdini = static_cast<const C*>(record)->*Member;
    if (houdini) {
      sink.string(houdini->text());
    } else {
      sink.null();
    }
  };
  f.ops.is_none = [](const void* record) {
    return !(static_cast<const C*>(record)->*Member).has_value();
  };
  f.ops.reset = [](void* record) { (static_cast<C*>(record)->*Member).reset(); };
  f.ops.type = [](codec::TypeCollection& types, codec::TypeExpr& out) {
    out = codec::type_of<std::optional<std::string>>(types);
  };
  return f;
}

// Reads a whole section value with `read(source, T&)`; the error comes back located.
template <class T, class Read>
std::expected<T, base::toml::ReadError> read_toml_with(const base::toml::TomlValue& value,
                                                       Read read) {
  base::toml::TomlSource source(value);
  T out{};
  if (!read(source, out))
    return std::unexpected(source.take_read_error());
  return out;
}

} // namespace zel::package
