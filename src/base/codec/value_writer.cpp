#include "base/codec/value_writer.hpp"

#include "base/codec/json_writer.hpp"

namespace base::codec {

nlohmann::json& ValueWriter::slot() {
  if (stack_.empty())
    return root_;
  nlohmann::json& top = *stack_.back();
  if (top.is_array()) {
    top.push_back(nullptr);
    return top.back();
  }
  return top[key_];
}

void ValueWriter::null() {
  slot() = nullptr;
}
void ValueWriter::boolean(bool value) {
  slot() = value;
}
void ValueWriter::unsigned_integer(std::uint64_t value) {
  slot() = value;
}
void ValueWriter::signed_integer(std::int64_t value) {
  slot() = value;
}
void ValueWriter::floating(double value) {
  slot() = value;
}
void ValueWriter::string(std::string_view value) {
  slot() = std::string(value);
}
void ValueWriter::begin_array() {
  nlohmann::json& s = slot();
  s = nlohmann::json::array();
  stack_.push_back(&s);
}
void ValueWriter::end_array() {
  stack_.pop_back();
}
void ValueWriter::begin_object() {
  nlohmann::json& s = slot();
  s = nlohmann::json::object();
  stack_.push_back(&s);
}
void ValueWriter::key(std::string_view key) {
  key_.assign(key);
}
void ValueWriter::end_object() {
  stack_.pop_back();
}
void ValueWriter::any(const nlohmann::json& value) {
  slot() = value;
}

std::string dump_compact(const nlohmann::json& value) {
  std::string out;
  CompactWriter writer(out);
  writer.any(value);
  return out;
}

std::string dump_pretty(const nlohmann::json& value) {
  std::string out;
  PrettyWriter writer(out);
  writer.any(value);
  return out;
}

} // namespace base::codec
