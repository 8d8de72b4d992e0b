#include "base/toml/toml_source.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/toml/toml_describe.hpp"
#include "base/toml/toml_read.hpp"

namespace base::toml {

namespace codec = base::codec;

TomlSource::TomlSource(const TomlValue& root) : current_(&root), cursor_(root.span) {}
TomlSource::~TomlSource() = default;

void TomlSource::point_at(Span span, bool at_key) {
  cursor_ = span;
  at_key_ = at_key;
}

void TomlSource::leave() {
  current_ = frames_.back().origin;
  frames_.pop_back();
  point_at(current_->span, false);
}

bool TomlSource::peek(codec::Kind& kind) {
  if (failed_)
    return false;
  switch (current().kind) {
  case TomlKind::String: kind = codec::Kind::String; break;
  case TomlKind::Integer:
  case TomlKind::Float: kind = codec::Kind::Number; break;
  case TomlKind::Boolean: kind = codec::Kind::Bool; break;
  case TomlKind::Array: kind = codec::Kind::Array; break;
  case TomlKind::Table:
  case TomlKind::DateTime: kind = codec::Kind::Object; break;
  }
  return true;
}

// TOML has no null: a reader that asks for one gets the value's own type error.
bool TomlSource::take_null() {
  return fail_type("unit");
}

bool TomlSource::take_bool(bool& out) {
  if (failed_)
    return false;
  if (current().kind != TomlKind::Boolean)
    return fail_type("a boolean");
  point_at(current().span, false);
  out = current().boolean;
  return true;
}

bool TomlSource::take_number(codec::Number& out) {
  if (failed_)
    return false;
  const TomlValue& v = current();
  point_at(v.span, false);
  if (v.kind == TomlKind::Float) {
    if (v.out_of_range)
      return fail("floating-point number overflowed");
    out = codec::Number{codec::Number::Type::Float, 0, 0, v.floating};
    return true;
  }
  if (v.kind != TomlKind::Integer)
    return fail_type("a number");
  if (!v.out_of_range) {
    out = v.integer < 0 ? codec::Number{codec::Number::Type::Signed, 0, v.integer, 0}
                        : codec::Number{codec::Number::Type::Unsigned,
                                        static_cast<std::uint64_t>(v.integer), 0, 0};
    return true;
  }
  if (auto big = unsigned_integer(v)) {
    out = codec::Number{codec::Number::Type::Unsigned, *big, 0, 0};
    return true;
  }
  return fail_type("i64");
}

bool TomlSource::take_string(std::string& out) {
  if (failed_)
    return false;
  if (current().kind != TomlKind::String)
    return fail_type("a string");
  point_at(current().span, false);
  out = current().text;
  return true;
}

bool TomlSource::take_any(nlohmann::json& out) {
  if (failed_)
    return false;
  point_at(current().span, false);
  auto neutral = buffer_toml_value(current());
  if (!neutral) {
    // Located at the offending value inside, keyed down to it.
    ReadError inner = std::move(neutral.error());
    fail(inner.message);
    read_error_.location = inner.location;
    read_error_.key_path.insert(read_error_.key_path.end(), inner.key_path.begin(),
                                inner.key_path.end());
    return false;
  }
  out = std::move(*neutral);
  return true;
}

bool TomlSource::skip() {
  return !failed_;
}

bool TomlSource::begin_array() {
  if (failed_)
    return false;
  if (current().kind != TomlKind::Array)
    return fail_type("a sequence");
  point_at(current().span, false);
  frames_.push_back(Frame{current_, current_});
  return true;
}

bool TomlSource::next_element(bool& more) {
  if (failed_)
    return false;
  Frame& frame = frames_.back();
  more = frame.next < frame.node->items.size();
  if (more) {
    current_ = &frame.node->items[frame.next++];
    point_at(current().span, false);
  }
  return true;
}

// Elements a record does not ask for are left unread.
bool TomlSource::end_array() {
  if (failed_)
    return false;
  leave();
  return true;
}

bool TomlSource::begin_object() {
  if (failed_)
    return false;
  const TomlValue& v = current();
  point_at(v.span, false);
  if (v.kind == TomlKind::DateTime) {
    // Seen as a table of one entry under the marker key, holding the date-time's text.
    auto table = std::make_unique<TomlValue>();
    table->kind = TomlKind::Table;
    table->span = v.span;
    TomlValue text;
    text.kind = TomlKind::String;
    text.span = v.span;
    text.text = v.text;
    table->entries.push_back(TomlEntry{std::string(kDatetimeMarker), v.span, std::move(text)});
    Frame frame{table.get(), current_};
    frame.synthetic = std::move(table);
    frame.keyed = false;
    frames_.push_back(std::move(frame));
    return true;
  }
  if (v.kind != TomlKind::Table)
    return fail_type("a map");
  frames_.push_back(Frame{current_, current_});
  return true;
}

bool TomlSource::next_key(std::string_view& key, bool& more) {
  if (failed_)
    return false;
  Frame& frame = frames_.back();
  more = frame.next < frame.node->entries.size();
  if (more) {
    frame.entry = &frame.node->entries[frame.next++];
    key = frame.entry->key;
    current_ = &frame.entry->value;
    point_at(frame.entry->key_span, true);
  }
  return true;
}

bool TomlSource::end_object() {
  if (failed_)
    return false;
  leave();
  return true;
}

bool TomlSource::begin_enum(std::string_view& name, bool& is_map) {
  if (failed_)
    return false;
  const TomlValue& v = current();
  point_at(v.span, false);
  if (v.kind == TomlKind::String) {
    name = v.text;
    is_map = false;
    return true;
  }
  if (v.kind != TomlKind::Table)
    return fail("wanted string or table");
  if (v.entries.empty())
    return fail("wanted exactly 1 element, found 0 elements");
  if (v.entries.size() > 1)
    return fail("wanted exactly 1 element, more than 1 element");
  frames_.push_back(Frame{current_, current_});
  Frame& frame = frames_.back();
  frame.entry = &v.entries.front();
  frame.keyed = false;
  frame.next = 1;
  name = frame.entry->key;
  is_map = true;
  current_ = &frame.entry->value;
  point_at(frame.entry->key_span, true);
  return true;
}

bool TomlSource::end_enum_unit() {
  if (failed_)
    return false;
  const TomlValue& unit = current();
  point_at(unit.span, false);
  switch (unit.kind) {
  case TomlKind::Table:
    if (!unit.entries.empty())
      return fail("expected empty table");
    break;
  case TomlKind::Array:
    if (!unit.items.empty())
      return fail("expected empty array");
    break;
  case TomlKind::String: return fail("expected table, found string");
  case TomlKind::Integer: return fail("expected table, found integer");
  case TomlKind::Float: return fail("expected table, found float");
  case TomlKind::Boolean: return fail("expected table, found boolean");
  case TomlKind::DateTime: return fail("expected table, found datetime");
  }
  leave();
  return true;
}

bool TomlSource::fail_type(std::string_view expected) {
  if (failed_)
    return false;
  point_at(current().span, false);
  return fail(invalid_type(current(), expected).message);
}

bool TomlSource::fail(std::string message) {
  if (failed_)
    return false;
  failed_ = true;
  error_.text = message;
  read_error_.message = std::move(message);
  read_error_.location = cursor_;
  read_error_.key_path.clear();
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const Frame& frame = frames_[i];
    if (frame.node->kind != TomlKind::Table || frame.entry == nullptr || !frame.keyed)
      continue;
    // An error about a key itself (an unknown key) is not inside that key's value.
    if (at_key_ && i + 1 == frames_.size())
      continue;
    read_error_.key_path.push_back(frame.entry->key);
  }
  return false;
}

} // namespace base::toml
