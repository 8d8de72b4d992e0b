// Reading a described type from JSON text and writing it as compact or pretty text.
//   auto body = base::codec::read_json<Envelope>(text);   // std::expected<Envelope, ReadError>
//   std::string out = base::codec::write_compact(record);
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/codec/codec.hpp"
#include "base/codec/json_text_source.hpp"
#include "base/codec/json_writer.hpp"

namespace base::codec {

// The whole text must be one value of T's form, with only white space around it.
template <class T> std::expected<T, ReadError> read_json(std::string_view text) {
  JsonTextSource source(text);
  T out{};
  if (!read_into(source, out) || !source.finish())
    return std::unexpected(source.take_error());
  return out;
}

template <class T> void append_compact(std::string& out, const T& value) {
  CompactWriter writer(out);
  write_to(writer, value);
}

template <class T> std::string write_compact(const T& value) {
  std::string out;
  append_compact(out, value);
  return out;
}

template <class T> std::string write_pretty(const T& value) {
  std::string out;
  PrettyWriter writer(out);
  write_to(writer, value);
  return out;
}

} // namespace base::codec
