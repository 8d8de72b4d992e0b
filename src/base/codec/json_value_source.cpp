#include "base/codec/json_value_source.hpp"

#include "base/codec/value_writer.hpp"

namespace base::codec {

Found JsonValueSource::found_of(const nlohmann::json& value) {
  using T = nlohmann::json::value_t;
  switch (value.type()) {
  case T::null: return Found::null();
  case T::boolean: return Found::of_bool(value.get<bool>());
  case T::number_unsigned: return Found::of_unsigned(value.get<std::uint64_t>());
  case T::number_integer: {
    auto v = value.get<std::int64_t>();
    return v >= 0 ? Found::of_unsigned(static_cast<std::uint64_t>(v)) : Found::of_signed(v);
  }
  case T::number_float: return Found::of_float(value.get<double>());
  case T::string: return Found::of_string(value.get_ref<const std::string&>());
  case T::array: return Found::seq();
  case T::object: return Found::map();
  default: return Found::map();
  }
}

bool JsonValueSource::peek(Kind& kind) {
  if (failed_)
    return false;
  using T = nlohmann::json::value_t;
  switch (current_->type()) {
  case T::null: kind = Kind::Null; return true;
  case T::boolean: kind = Kind::Bool; return true;
  case T::number_unsigned:
  case T::number_integer:
  case T::number_float: kind = Kind::Number; return true;
  case T::string: kind = Kind::String; return true;
  case T::array: kind = Kind::Array; return true;
  case T::object: kind = Kind::Object; return true;
  default: return fail("invalid type: binary value");
  }
}

bool JsonValueSource::take_bool(bool& out) {
  out = current_->get<bool>();
  return true;
}

bool JsonValueSource::take_number(Number& out) {
  using T = nlohmann::json::value_t;
  switch (current_->type()) {
  case T::number_unsigned:
    out.type = Number::Type::Unsigned;
    out.u = current_->get<std::uint64_t>();
    return true;
  case T::number_integer: {
    auto v = current_->get<std::int64_t>();
    if (v >= 0) {
      out.type = Number::Type::Unsigned;
      out.u = static_cast<std::uint64_t>(v);
    } else {
      out.type = Number::Type::Signed;
      out.i = v;
    }
    return true;
  }
  default:
    out.type = Number::Type::Float;
    out.f = current_->get<double>();
    return true;
  }
}

bool JsonValueSource::take_string(std::string& out) {
  out = current_->get_ref<const std::string&>();
  return true;
}

bool JsonValueSource::take_any(nlohmann::json& out) {
  if (failed_)
    return false;
  out = *current_;
  return true;
}

bool JsonValueSource::begin_array() {
  frames_.push_back({current_, 0, {}});
  return true;
}

bool JsonValueSource::next_element(bool& more) {
  if (failed_)
    return false;
  Frame& frame = frames_.back();
  if (frame.index >= frame.node->size()) {
    more = false;
    return true;
  }
  current_ = &(*frame.node)[frame.index++];
  more = true;
  return true;
}

bool JsonValueSource::end_array() {
  if (failed_)
    return false;
  Frame frame = frames_.back();
  frames_.pop_back();
  current_ = frame.node;
  if (frame.index < frame.node->size()) {
    return fail(invalid_length(frame.node->size(), "fewer elements in array"));
  }
  return true;
}

bool JsonValueSource::begin_object() {
  frames_.push_back({current_, 0, current_->cbegin()});
  return true;
}

bool JsonValueSource::next_key(std::string_view& key, bool& more) {
  if (failed_)
    return false;
  Frame& frame = frames_.back();
  if (frame.it == frame.node->cend()) {
    more = false;
    return true;
  }
  key = frame.it.key();
  current_ = &frame.it.value();
  ++frame.it;
  more = true;
  return true;
}

bool JsonValueSource::end_object() {
  if (failed_)
    return false;
  current_ = frames_.back().node;
  frames_.pop_back();
  return true;
}

bool JsonValueSource::begin_enum(std::string_view& name, bool& is_map) {
  if (failed_)
    return false;
  if (current_->is_string()) {
    is_map = false;
    name = current_->get_ref<const std::string&>();
    return true;
  }
  if (current_->is_object()) {
    if (current_->size() != 1)
      return fail(invalid_value(Found::map(), "map with a single key"));
    auto it = current_->cbegin();
    name = it.key();
    frames_.push_back({current_, 0, it});
    current_ = &it.value();
    is_map = true;
    return true;
  }
  return fail_type("string or map");
}

bool JsonValueSource::end_enum_unit(std::string_view unit) {
  if (failed_)
    return false;
  if (!current_->is_null())
    return fail_type(unit);
  current_ = frames_.back().node;
  frames_.pop_back();
  return true;
}

bool JsonValueSource::fail_type(std::string_view expected) {
  if (failed_)
    return false;
  return fail(invalid_type(found_of(*current_), expected));
}

namespace {

class ValueBuffer final : public Buffered {
public:
  explicit ValueBuffer(const nlohmann::json& value) : value_(value) {}
  std::unique_ptr<Source> open() const override {
    return std::make_unique<JsonValueSource>(value_);
  }

private:
  const nlohmann::json& value_;
};

class OwnedValueBuffer final : public Buffered {
public:
  nlohmann::json value;
  std::unique_ptr<Source> open() const override { return std::make_unique<JsonValueSource>(value); }
};

} // namespace

bool Source::take_raw(std::string& out) {
  nlohmann::json value;
  if (!take_any(value))
    return false;
  out = dump_compact(value);
  return true;
}

std::unique_ptr<Buffered> Source::buffer_next() {
  auto buffer = std::make_unique<OwnedValueBuffer>();
  if (!take_any(buffer->value))
    return nullptr;
  return buffer;
}

std::unique_ptr<Source> JsonValueSource::fork() const {
  return std::make_unique<JsonValueSource>(*current_);
}

std::unique_ptr<Buffered> JsonValueSource::buffer_next() {
  if (failed_)
    return nullptr;
  return std::make_unique<ValueBuffer>(*current_);
}

bool JsonValueSource::fail(std::string message) {
  if (failed_)
    return false;
  failed_ = true;
  error_.text = std::move(message);
  return false;
}

} // namespace base::codec
