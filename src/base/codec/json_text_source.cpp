#include "base/codec/json_text_source.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/codec/json_text_words.hpp"

namespace base::codec {

using json_text::is_digit;
using json_text::kEofList;
using json_text::kEofObject;
using json_text::kEofValue;

bool JsonTextSource::error_here(std::string text) {
  if (failed_)
    return false;
  failed_ = true;
  error_.text = std::move(text);
  stamp_position();
  return false;
}

void JsonTextSource::stamp_position() {
  const std::size_t at = std::min(pos_, text_.size());
  std::string_view before = text_.substr(0, at);
  error_.has_position = true;
  error_.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  auto nl = before.rfind('\n');
  error_.column = nl == std::string_view::npos ? at : at - nl - 1;
}

bool JsonTextSource::error_peek(std::string text) {
  if (failed_)
    return false;
  if (pos_ < text_.size()) {
    ++pos_;
    error_here(std::move(text));
    --pos_;
    return false;
  }
  return error_here(std::move(text));
}

void JsonTextSource::skip_ws() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      ++pos_;
    } else {
      break;
    }
  }
}

bool JsonTextSource::colon() {
  pending_colon_ = false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofObject));
  if (cur() != ':')
    return error_peek("expected `:`");
  ++pos_;
  return true;
}

bool JsonTextSource::enter() {
  if (depth_ + 1 >= kMaxDepth)
    return error_peek("recursion limit exceeded");
  ++depth_;
  first_[depth_] = true;
  ++pos_;
  return true;
}

bool JsonTextSource::peek(Kind& kind) {
  if (failed_)
    return false;
  if (pending_colon_ && !colon())
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofValue));
  switch (cur()) {
  case 'n': kind = Kind::Null; return true;
  case 't':
  case 'f': kind = Kind::Bool; return true;
  case '"': kind = Kind::String; return true;
  case '[': kind = Kind::Array; return true;
  case '{': kind = Kind::Object; return true;
  default:
    if (cur() == '-' || is_digit(cur())) {
      kind = Kind::Number;
      return true;
    }
    return error_peek("expected value");
  }
}

bool JsonTextSource::begin_array() {
  return enter();
}

bool JsonTextSource::next_element(bool& more) {
  if (failed_)
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofList));
  if (cur() == ']') {
    more = false;
    return true;
  }
  if (!first_[depth_]) {
    if (cur() != ',')
      return error_peek("expected `,` or `]`");
    ++pos_;
    skip_ws();
  }
  first_[depth_] = false;
  if (at_end())
    return error_peek(std::string(kEofValue));
  if (cur() == ']')
    return error_peek("trailing comma");
  more = true;
  return true;
}

bool JsonTextSource::end_array() {
  if (failed_)
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofList));
  if (cur() == ']') {
    ++pos_;
    --depth_;
    return true;
  }
  if (cur() == ',') {
    ++pos_;
    skip_ws();
    if (!at_end() && cur() == ']')
      return error_peek("trailing comma");
  }
  return error_peek("trailing characters");
}

bool JsonTextSource::begin_object() {
  return enter();
}

bool JsonTextSource::next_key(std::string_view& key, bool& more) {
  if (failed_)
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofObject));
  if (cur() == '}') {
    more = false;
    return true;
  }
  if (!first_[depth_]) {
    if (cur() != ',')
      return error_peek("expected `,` or `}`");
    ++pos_;
    skip_ws();
  }
  first_[depth_] = false;
  if (at_end())
    return error_peek(std::string(kEofValue));
  if (cur() == '"') {
    if (!parse_string(key_scratch_, key))
      return false;
    pending_colon_ = true;
    more = true;
    return true;
  }
  if (cur() == '}')
    return error_peek("trailing comma");
  return error_peek("key must be a string");
}

bool JsonTextSource::end_object() {
  if (failed_)
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofObject));
  if (cur() == '}') {
    ++pos_;
    --depth_;
    return true;
  }
  if (cur() == ',') {
    ++pos_;
    skip_ws();
    if (!at_end() && cur() == '}')
      return error_peek("trailing comma");
  }
  return error_peek("trailing characters");
}

bool JsonTextSource::begin_enum(std::string_view& name, bool& is_map) {
  if (failed_)
    return false;
  if (pending_colon_ && !colon())
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofValue));
  if (cur() == '"') {
    is_map = false;
    return parse_string(key_scratch_, name);
  }
  if (cur() != '{')
    return error_peek("expected value");
  if (!enter())
    return false;
  skip_ws();
  if (!at_end() && cur() == '"') {
    if (!parse_string(key_scratch_, name))
      return false;
    pending_colon_ = true;
    is_map = true;
    return true;
  }
  return fail_type("variant identifier");
}

bool JsonTextSource::end_enum_unit(std::string_view unit) {
  Kind kind;
  if (!peek(kind))
    return false;
  if (kind != Kind::Null)
    return fail_type(unit);
  if (!take_null())
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofObject));
  if (cur() != '}')
    return error_here("expected value");
  ++pos_;
  --depth_;
  return true;
}

bool JsonTextSource::describe_next(Found& found, std::string& scratch) {
  Kind kind;
  if (!peek(kind))
    return false;
  switch (kind) {
  case Kind::Null: found = Found::null(); return take_null();
  case Kind::Bool: {
    bool b = false;
    if (!take_bool(b))
      return false;
    found = Found::of_bool(b);
    return true;
  }
  case Kind::Number: {
    Number number;
    if (!parse_number(number, true))
      return false;
    found = number.found();
    return true;
  }
  case Kind::String: {
    std::string_view view;
    if (!parse_string(scratch, view))
      return false;
    found = Found::of_string(view);
    return true;
  }
  case Kind::Array: found = Found::seq(); return true;
  case Kind::Object: found = Found::map(); return true;
  }
  return false;
}

bool JsonTextSource::fail_type(std::string_view expected) {
  if (failed_)
    return false;
  Found found;
  std::string scratch;
  if (!describe_next(found, scratch))
    return false;
  return error_here(invalid_type(found, expected));
}

bool JsonTextSource::fail(std::string message) {
  return error_here(std::move(message));
}

bool JsonTextSource::fail_deferred(std::string message) {
  if (failed_)
    return false;
  failed_ = true;
  deferred_ = true;
  error_.text = std::move(message);
  error_.has_position = false;
  return false;
}

void JsonTextSource::settle_deferred(Kind container) {
  if (!failed_ || !deferred_)
    return;
  deferred_ = false;
  // The container is closed if its closing bracket comes next, as a successful read would.
  skip_ws();
  const char closer = container == Kind::Array ? ']' : '}';
  if (!at_end() && cur() == closer) {
    ++pos_;
  } else if (container == Kind::Array && !at_end() && cur() == ',') {
    // An array's end also steps over a comma and the blanks after it.
    ++pos_;
    skip_ws();
  }
  stamp_position();
}

namespace {

class TextBuffer final : public Buffered {
public:
  TextBuffer(std::string_view text, std::size_t start) : text_(text), start_(start) {}
  std::unique_ptr<Source> open() const override {
    return std::make_unique<JsonTextSource>(text_, start_);
  }

private:
  std::string_view text_;
  std::size_t start_;
};

} // namespace

std::unique_ptr<Source> JsonTextSource::fork() const {
  auto copy = std::make_unique<JsonTextSource>(text_, pos_);
  copy->pending_colon_ = pending_colon_;
  copy->depth_ = depth_;
  return copy;
}

std::unique_ptr<Buffered> JsonTextSource::buffer_next() {
  if (failed_)
    return nullptr;
  if (pending_colon_ && !colon())
    return nullptr;
  skip_ws();
  const std::size_t start = pos_;
  if (!check_value())
    return nullptr;
  return std::make_unique<TextBuffer>(text_.substr(0, pos_), start);
}

// Walks a value as a typed read of any value would (the same errors), building nothing.
bool JsonTextSource::check_value() {
  Kind kind;
  if (!peek(kind))
    return false;
  switch (kind) {
  case Kind::Null: return take_null();
  case Kind::Bool: {
    bool b;
    return take_bool(b);
  }
  case Kind::Number: {
    Number n;
    return parse_number(n, true);
  }
  case Kind::String: {
    std::string_view view;
    return parse_string(key_scratch_, view);
  }
  case Kind::Array: {
    if (!begin_array())
      return false;
    for (;;) {
      bool more = false;
      if (!next_element(more))
        return false;
      if (!more)
        break;
      if (!check_value())
        return false;
    }
    return end_array();
  }
  case Kind::Object: {
    if (!begin_object())
      return false;
    for (;;) {
      bool more = false;
      std::string_view key;
      if (!next_key(key, more))
        return false;
      if (!more)
        break;
      if (!check_value())
        return false;
    }
    return end_object();
  }
  }
  return false;
}

bool JsonTextSource::take_raw(std::string& out) {
  if (failed_)
    return false;
  if (pending_colon_ && !colon())
    return false;
  skip_ws();
  const std::size_t start = pos_;
  if (!skip_value())
    return false;
  out.assign(text_.substr(start, pos_ - start));
  return true;
}

bool JsonTextSource::skip() {
  if (failed_)
    return false;
  if (pending_colon_ && !colon())
    return false;
  return skip_value();
}

bool JsonTextSource::skip_value() {
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofValue));
  switch (cur()) {
  case 'n': ++pos_; return ident("ull");
  case 't': ++pos_; return ident("rue");
  case 'f': ++pos_; return ident("alse");
  case '"': {
    std::string_view view;
    return parse_string(key_scratch_, view, true);
  }
  case '[': {
    if (!enter())
      return false;
    skip_ws();
    if (at_end())
      return error_peek(std::string(kEofList));
    if (cur() == ']') {
      ++pos_;
      --depth_;
      return true;
    }
    for (;;) {
      if (!skip_value())
        return false;
      skip_ws();
      if (at_end())
        return error_peek(std::string(kEofList));
      if (cur() == ',') {
        ++pos_;
        continue;
      }
      if (cur() == ']') {
        ++pos_;
        --depth_;
        return true;
      }
      return error_peek("expected `,` or `]`");
    }
  }
  case '{': {
    if (!enter())
      return false;
    skip_ws();
    if (!at_end() && cur() == '}') {
      ++pos_;
      --depth_;
      return true;
    }
    for (;;) {
      skip_ws();
      if (at_end())
        return error_peek(std::string(kEofObject));
      if (cur() != '"')
        return error_peek("key must be a string");
      std::string_view key;
      if (!parse_string(key_scratch_, key, true))
        return false;
      if (!colon() || !skip_value())
        return false;
      skip_ws();
      if (at_end())
        return error_peek(std::string(kEofObject));
      if (cur() == ',') {
        ++pos_;
        continue;
      }
      if (cur() == '}') {
        ++pos_;
        --depth_;
        return true;
      }
      return error_peek("expected `,` or `}`");
    }
  }
  default:
    if (cur() == '-' || is_digit(cur())) {
      // Skipped numbers are checked for syntax only, never for range.
      Number ignored;
      return parse_number(ignored, false);
    }
    return error_peek("expected value");
  }
}

bool JsonTextSource::take_any(nlohmann::json& out) {
  return any_value(out);
}

bool JsonTextSource::any_value(nlohmann::json& out) {
  Kind kind;
  if (!peek(kind))
    return false;
  switch (kind) {
  case Kind::Null: out = nullptr; return take_null();
  case Kind::Bool: {
    bool b = false;
    if (!take_bool(b))
      return false;
    out = b;
    return true;
  }
  case Kind::Number: {
    Number number;
    if (!parse_number(number, true))
      return false;
    switch (number.type) {
    case Number::Type::Unsigned: out = number.u; break;
    case Number::Type::Signed: out = number.i; break;
    case Number::Type::Float: out = number.f; break;
    }
    return true;
  }
  case Kind::String: {
    std::string text;
    if (!take_string(text))
      return false;
    out = std::move(text);
    return true;
  }
  case Kind::Array: {
    if (!begin_array())
      return false;
    out = nlohmann::json::array();
    for (;;) {
      bool more = false;
      if (!next_element(more))
        return false;
      if (!more)
        break;
      nlohmann::json element;
      if (!any_value(element))
        return false;
      out.push_back(std::move(element));
    }
    return end_array();
  }
  case Kind::Object: {
    if (!begin_object())
      return false;
    out = nlohmann::json::object();
    for (;;) {
      bool more = false;
      std::string_view key;
      if (!next_key(key, more))
        return false;
      if (!more)
        break;
      nlohmann::json& slot = out[std::string(key)];
      slot = nullptr;
      if (!any_value(slot))
        return false;
    }
    return end_object();
  }
  }
  return false;
}

bool JsonTextSource::finish() {
  if (failed_)
    return false;
  skip_ws();
  if (!at_end())
    return error_peek("trailing characters");
  return true;
}

} // namespace base::codec
