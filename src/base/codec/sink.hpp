// The writing side of the descriptors: a Sink receives a value as a stream of events. Three
// sinks exist: compact text, pretty text (json_writer.hpp) and a JSON value whose object keys
// end up sorted by byte (value_writer.hpp).
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base::codec {

class Sink {
public:
  virtual ~Sink() = default;
  virtual void null() = 0;
  virtual void boolean(bool value) = 0;
  virtual void unsigned_integer(std::uint64_t value) = 0;
  virtual void signed_integer(std::int64_t value) = 0;
  virtual void floating(double value) = 0;
  virtual void string(std::string_view value) = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  virtual void begin_object() = 0;
  virtual void key(std::string_view key) = 0;
  virtual void end_object() = 0;
  // A JSON value kept as it is (its object keys in the value's own, sorted, order).
  virtual void any(const nlohmann::json& value);
  // JSON text known to hold one value (a RawJson read from text); by default it is read and
  // written as a value, a compact text writer copies it as it is.
  virtual void raw(std::string_view json);
};

} // namespace base::codec
