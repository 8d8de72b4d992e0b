// Reading a described type from a JSON value (command arguments, documents, error details)
// and turning one into a JSON value, whose objects keep their keys sorted by byte.
#pragma once

#include <expected>

#include <nlohmann/json.hpp>

#include "base/codec/codec.hpp"
#include "base/codec/json_value_source.hpp"
#include "base/codec/value_writer.hpp"

namespace base::codec {

template <class T> std::expected<T, ReadError> read_value(const nlohmann::json& value) {
  JsonValueSource source(value);
  T out{};
  if (!read_into(source, out))
    return std::unexpected(source.take_error());
  return out;
}

template <class T> nlohmann::json to_value(const T& value) {
  ValueWriter writer;
  write_to(writer, value);
  return writer.take();
}

} // namespace base::codec
