// Reading a value again from its set-aside form, as sections with free-named entries and values
// with several shapes do: the source's `buffer_next()` sets the value aside and each reading
// opens it afresh (for a TOML document, in the neutral mode of `TomlSource`). Failures inside
// are reported at the whole value, under the key that holds it.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "base/codec/codec.hpp"
#include "base/codec/source.hpp"
#include "base/toml/toml_source.hpp"

namespace base::toml {

// Whether a set-aside value is a date-time: a one-entry table under the marker key.
bool holds_datetime(const base::codec::Buffered& buffered);

// Whether a set-aside value is certainly not a string: a value of a TOML document says so
// without being read; of any other source, it is never certain.
bool surely_not_string(const base::codec::Buffered& buffered);
// Whether reading a set-aside value as the record `desc` is certain to fail: it is a TOML
// table and lacks a key the record requires (by none of its names).
bool lacks_required_key(const base::codec::Buffered& buffered, const base::codec::RecordDesc& desc);

// An alternative of `read_untagged` with a cheap test that rules it out before a reading is
// tried: `ruled_out(buffered)` says true only where `read` would certainly fail.
template <class RuledOut, class Read> struct GuardedAlternative {
  RuledOut ruled_out;
  Read read;
};

template <class RuledOut, class Read> auto guarded(RuledOut ruled_out, Read read) {
  return GuardedAlternative<RuledOut, Read>{std::move(ruled_out), std::move(read)};
}

// `read` of a record `T`, ruled out where the value lacks a key `T` requires.
template <class T, class Read> auto record_alternative(Read read) {
  return guarded(
      [](const base::codec::Buffered& buffered) {
        return lacks_required_key(buffered, describe(base::codec::Tag<T>{}));
      },
      std::move(read));
}

// Calls `read(source)` with a fresh source over a set-aside value and returns what it
// returns. A value of a TOML document is read by a neutral `TomlSource` made in place: values
// with several shapes open one per shape, and a heap source each would cost more than the read.
template <class Read> bool read_opened(const base::codec::Buffered& buffered, Read&& read) {
  if (const TomlValue* value = set_aside_toml_value(buffered)) {
    TomlSource copy(*value, TomlSource::Mode::Neutral);
    return read(static_cast<base::codec::Source&>(copy));
  }
  const auto copy = buffered.open();
  return read(*copy);
}

// Sets the current value of `source` aside and reads `out` from it with `read(source, out)`;
// a failure inside is reported at the whole value, under the key that holds it.
template <class T, class Read>
bool read_buffered_with(base::codec::Source& source, T& out, Read read) {
  const auto buffered = source.buffer_next();
  if (!buffered)
    return false;
  std::string failure;
  const bool read_whole = read_opened(*buffered, [&](base::codec::Source& copy) {
    if (read(copy, out))
      return true;
    failure = copy.take_error().text;
    return false;
  });
  return read_whole || source.fail(std::move(failure));
}

// The same, reading `out` through its descriptor.
template <class T> bool read_buffered(base::codec::Source& source, T& out) {
  return read_buffered_with(source, out, [](base::codec::Source& s, T& value) {
    return base::codec::read_into(s, value);
  });
}

// The alternative a string takes: its text, stored in `out` as a `T`. Anything else is not
// read (and its error, which `read_untagged` would drop, not written).
template <class T = std::string, class Out> auto string_alternative(Out& out) {
  return guarded(surely_not_string, [&out](base::codec::Source& source) {
    base::codec::Kind kind;
    if (!source.peek(kind) || kind != base::codec::Kind::String)
      return false;
    std::string text;
    if (!source.take_string(text))
      return false;
    out = T{std::move(text)};
    return true;
  });
}

namespace detail {
template <class T> struct is_guarded : std::false_type {};
template <class R, class F> struct is_guarded<GuardedAlternative<R, F>> : std::true_type {};
} // namespace detail

// A value with several untagged shapes: each alternative (a callable taking a fresh source
// over the set-aside value and returning whether it read, or a `guarded` one that is passed
// over where it is ruled out) is tried in order and the first that reads wins. When none does,
// their errors are dropped for the one message "data did not match any variant of untagged enum
// {type_name}" at the whole value. A value that cannot be set aside (numbers beyond 64 bits) fails
// with its own message instead. A date-time matches no shape: its marker table would pass for a
// table that a map or a record of optional keys takes.
template <class... Alternatives>
bool read_untagged(base::codec::Source& source, std::string_view type_name,
                   Alternatives&&... alternatives) {
  const auto buffered = source.buffer_next();
  if (!buffered)
    return false;
  if (holds_datetime(*buffered))
    return source.fail(base::codec::untagged_mismatch(type_name));
  const auto attempt = [&buffered](auto& alternative) {
    if constexpr (detail::is_guarded<std::remove_cvref_t<decltype(alternative)>>::value) {
      if (alternative.ruled_out(*buffered))
        return false;
      return read_opened(*buffered, alternative.read);
    } else {
      return read_opened(*buffered, alternative);
    }
  };
  if ((attempt(alternatives) || ...))
    return true;
  return source.fail(base::codec::untagged_mismatch(type_name));
}

} // namespace base::toml
