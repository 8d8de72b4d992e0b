#include "base/codec/json_writer.hpp"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/codec/escape.hpp"
#include "base/codec/json_text_source.hpp"
#include "base/log/panic.hpp"

namespace base::codec {

void Sink::any(const nlohmann::json& value) {
  using T = nlohmann::json::value_t;
  switch (value.type()) {
  case T::null:
  case T::discarded:
  case T::binary: null(); return;
  case T::boolean: boolean(value.get<bool>()); return;
  case T::number_unsigned: unsigned_integer(value.get<std::uint64_t>()); return;
  case T::number_integer: signed_integer(value.get<std::int64_t>()); return;
  case T::number_float: floating(value.get<double>()); return;
  case T::string: string(value.get_ref<const std::string&>()); return;
  case T::array:
    begin_array();
    for (const auto& element : value)
      any(element);
    end_array();
    return;
  case T::object:
    begin_object();
    for (auto it = value.cbegin(); it != value.cend(); ++it) {
      key(it.key());
      any(it.value());
    }
    end_object();
    return;
  }
}

void Sink::raw(std::string_view json) {
  JsonTextSource source(json);
  nlohmann::json value;
  if (!source.take_any(value) || !source.finish())
    base::panic("RawJson that is not one JSON value");
  any(value);
}

void append_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest digits that read back to the value; plain decimal notation for magnitudes
  // from 1e-5 up to 1e16, otherwise "1.5e-7" / "1e20".
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.')
      digits += c;
  }
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  const int point = exponent + 1; // digits before the decimal point
  const auto n = static_cast<int>(digits.size());
  if (point > 0 && point <= 16) {
    if (n <= point) {
      out += digits;
      out.append(static_cast<std::size_t>(point - n), '0');
      out += ".0";
    } else {
      out.append(digits, 0, static_cast<std::size_t>(point));
      out += '.';
      out.append(digits, static_cast<std::size_t>(point));
    }
  } else if (point <= 0 && point > -5) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(exponent);
  }
}

namespace {

template <class I> void append_integer(std::string& out, I value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

} // namespace

// Compact.

void CompactWriter::null() {
  separate();
  out_ += "null";
}
void CompactWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
}
void CompactWriter::unsigned_integer(std::uint64_t value) {
  separate();
  append_integer(out_, value);
}
void CompactWriter::signed_integer(std::int64_t value) {
  separate();
  append_integer(out_, value);
}
void CompactWriter::floating(double value) {
  separate();
  append_float(out_, value);
}
void CompactWriter::raw(std::string_view json) {
  separate();
  out_ += json;
}
void CompactWriter::string(std::string_view value) {
  separate();
  append_quoted(out_, value);
}
void CompactWriter::begin_array() {
  separate();
  out_ += '[';
  need_comma_ = false;
}
void CompactWriter::end_array() {
  out_ += ']';
  need_comma_ = true;
}
void CompactWriter::begin_object() {
  separate();
  out_ += '{';
  need_comma_ = false;
}
void CompactWriter::key(std::string_view key) {
  separate();
  append_quoted(out_, key);
  out_ += ':';
  need_comma_ = false;
}
void CompactWriter::end_object() {
  out_ += '}';
  need_comma_ = true;
}

// Pretty.

void PrettyWriter::newline_indent() {
  out_ += '\n';
  out_.append(has_entry_.size() * 2, ' ');
}

void PrettyWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_entry_.empty())
    return;
  if (has_entry_.back())
    out_ += ',';
  has_entry_.back() = true;
  newline_indent();
}

void PrettyWriter::close(char c) {
  bool had = has_entry_.back();
  has_entry_.pop_back();
  if (had)
    newline_indent();
  out_ += c;
}

void PrettyWriter::null() {
  before_value();
  out_ += "null";
}
void PrettyWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}
void PrettyWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  append_integer(out_, value);
}
void PrettyWriter::signed_integer(std::int64_t value) {
  before_value();
  append_integer(out_, value);
}
void PrettyWriter::floating(double value) {
  before_value();
  append_float(out_, value);
}
void PrettyWriter::string(std::string_view value) {
  before_value();
  append_quoted(out_, value);
}
void PrettyWriter::begin_array() {
  before_value();
  out_ += '[';
  has_entry_.push_back(false);
}
void PrettyWriter::end_array() {
  close(']');
}
void PrettyWriter::begin_object() {
  before_value();
  out_ += '{';
  has_entry_.push_back(false);
}
void PrettyWriter::key(std::string_view key) {
  if (has_entry_.back())
    out_ += ',';
  has_entry_.back() = true;
  newline_indent();
  append_quoted(out_, key);
  out_ += ": ";
  after_key_ = true;
}
void PrettyWriter::end_object() {
  close('}');
}

} // namespace base::codec
