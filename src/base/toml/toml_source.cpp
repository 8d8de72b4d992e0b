#include "base/toml/toml_source.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <typeinfo>

#include "base/toml/toml_describe.hpp"
#include "base/toml/toml_read.hpp"
#include "base/toml/toml_tree_state.hpp"

namespace base::toml {

namespace codec = base::codec;

namespace {

// A value set aside by `buffer_next()`: read again from the document, in the neutral mode.
class NeutralBuffer final : public codec::Buffered {
public:
  explicit NeutralBuffer(TomlValue value) : value_(value) {}
  std::unique_ptr<codec::Source> open() const override {
    return std::make_unique<TomlSource>(value_, TomlSource::Mode::Neutral);
  }
  const TomlValue& value() const { return value_; }

private:
  TomlValue value_;
};

} // namespace

const TomlValue* set_aside_toml_value(const codec::Buffered& buffered) {
  // The buffer is of this exact (final) type: comparing the type costs less than a cast that
  // searches a hierarchy, and this is asked once per shape of every value with several.
  if (typeid(buffered) != typeid(NeutralBuffer))
    return nullptr;
  return &static_cast<const NeutralBuffer&>(buffered).value();
}

TomlSource::TomlSource(const TomlValue& root, Mode mode)
    : current_(root), mode_(mode), cursor_(root) {}
TomlSource::~TomlSource() = default;

void TomlSource::point_at_value(TomlValue value) {
  cursor_ = value;
  cursor_key_ = nullptr;
  at_key_ = false;
}

// A date-time's marker has no key of its own in the text: it points at the date-time.
void TomlSource::point_at_key(const Frame& frame) {
  cursor_ = frame.node;
  cursor_key_ = frame.key;
  at_key_ = true;
}

Span TomlSource::cursor_span() const {
  if (cursor_key_ != nullptr)
    return cursor_.tree()->span_of(*cursor_key_);
  return cursor_.span();
}

void TomlSource::leave() {
  current_ = frames_.back().node;
  frames_.pop_back();
  point_at_value(current_);
}

TomlSource::Frame TomlSource::table_frame() const {
  Frame frame{current_};
  if (current_.kind() == TomlKind::DateTime) {
    // Seen as a table of one entry under the marker key, holding the date-time's text.
    frame.datetime_table = true;
    frame.keyed = false;
    return frame;
  }
  const ::toml::table& table = *current_.node()->as_table();
  frame.at = opaque(table_begin(table));
  frame.end = opaque(table_end(table));
  return frame;
}

void TomlSource::take_entry(Frame& frame) {
  frame.has_entry = true;
  if (frame.datetime_table) {
    ++frame.next;
    frame.key = nullptr;
    current_ = frame.node.as_datetime_text();
  } else {
    const TableIterator it = table_iterator(frame.at);
    frame.key = &it->first;
    current_ = TomlValue(it->second.get(), current_.tree());
    frame.at = opaque(std::next(it));
  }
  point_at_key(frame);
}

std::string_view TomlSource::string_of(const TomlValue& value) {
  if (value.is_datetime_text()) {
    scratch_ = value.text();
    return scratch_;
  }
  return value.node()->as_string()->get();
}

bool TomlSource::peek(codec::Kind& kind) {
  if (failed_)
    return false;
  switch (current().kind()) {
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
  const auto* value = current().is_datetime_text() ? nullptr : current().node()->as_boolean();
  if (value == nullptr)
    return fail_type("a boolean");
  point_at_value(current());
  out = value->get();
  return true;
}

bool TomlSource::take_number(codec::Number& out) {
  if (failed_)
    return false;
  const TomlValue v = current();
  point_at_value(v);
  const TomlKind kind = v.kind();
  if (kind == TomlKind::Float) {
    if (v.out_of_range())
      return fail("floating-point number overflowed");
    out = codec::Number{codec::Number::Type::Float, 0, 0, v.floating()};
    return true;
  }
  if (kind != TomlKind::Integer)
    return fail_type("a number");
  if (!v.out_of_range()) {
    const std::int64_t integer = v.integer();
    out = integer < 0 ? codec::Number{codec::Number::Type::Signed, 0, integer, 0}
                      : codec::Number{codec::Number::Type::Unsigned,
                                      static_cast<std::uint64_t>(integer), 0, 0};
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
  if (current().kind() != TomlKind::String)
    return fail_type("a string");
  point_at_value(current());
  out = string_of(current());
  return true;
}

bool TomlSource::take_any(nlohmann::json& out) {
  if (failed_)
    return false;
  point_at_value(current());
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
  if (current().kind() != TomlKind::Array)
    return fail_type("a sequence");
  point_at_value(current());
  frames_.push_back(Frame{current_});
  return true;
}

bool TomlSource::next_element(bool& more) {
  if (failed_)
    return false;
  Frame& frame = frames_.back();
  const ::toml::array& array = *frame.node.node()->as_array();
  more = frame.next < array.size();
  if (more) {
    current_ = TomlValue(array.get(frame.next++), frame.node.tree());
    point_at_value(current_);
  }
  return true;
}

// Elements a record does not ask for are left unread in the document; a neutral copy
// refuses them, with the number that was wanted.
bool TomlSource::end_array() {
  if (failed_)
    return false;
  const std::size_t taken = frames_.back().next;
  const std::size_t length = frames_.back().node.node()->as_array()->size();
  leave();
  if (mode_ == Mode::Direct || taken == length)
    return true;
  return fail(codec::invalid_length(length, taken == 1
                                                ? std::string("1 element in sequence")
                                                : fmt::format("{} elements in sequence", taken)));
}

bool TomlSource::begin_object() {
  if (failed_)
    return false;
  point_at_value(current());
  const TomlKind kind = current().kind();
  if (kind != TomlKind::Table && kind != TomlKind::DateTime)
    return fail_type("a map");
  frames_.push_back(table_frame());
  return true;
}

bool TomlSource::next_key(std::string_view& key, bool& more) {
  if (failed_)
    return false;
  Frame& frame = frames_.back();
  more = frame.datetime_table ? frame.next == 0 : frame.at != frame.end;
  if (more) {
    take_entry(frame);
    key = frame.key != nullptr ? std::string_view(frame.key->str()) : kDatetimeMarker;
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
  if (mode_ == Mode::Neutral)
    return begin_neutral_enum(name, is_map);
  const TomlValue v = current();
  point_at_value(v);
  const TomlKind kind = v.kind();
  if (kind == TomlKind::String) {
    name = string_of(v);
    is_map = false;
    return true;
  }
  if (kind != TomlKind::Table)
    return fail("wanted string or table");
  const std::size_t size = v.size();
  if (size == 0)
    return fail("wanted exactly 1 element, found 0 elements");
  if (size > 1)
    return fail("wanted exactly 1 element, more than 1 element");
  frames_.push_back(table_frame());
  Frame& frame = frames_.back();
  frame.keyed = false;
  take_entry(frame);
  name = frame.key->str();
  is_map = true;
  return true;
}

// A name, or a table of one entry whose key names the member and whose value is its content
// (a date-time being the table of its marker key).
bool TomlSource::begin_neutral_enum(std::string_view& name, bool& is_map) {
  const TomlValue v = current();
  point_at_value(v);
  const TomlKind kind = v.kind();
  if (kind == TomlKind::String) {
    name = string_of(v);
    is_map = false;
    return true;
  }
  if (kind != TomlKind::Table && kind != TomlKind::DateTime)
    return fail_type("string or map");
  if (kind == TomlKind::Table && v.size() != 1)
    return fail(codec::invalid_value(codec::Found::map(), "map with a single key"));
  frames_.push_back(table_frame());
  Frame& frame = frames_.back();
  frame.keyed = false;
  take_entry(frame);
  name = frame.key != nullptr ? std::string_view(frame.key->str()) : kDatetimeMarker;
  is_map = true;
  return true;
}

bool TomlSource::end_enum_unit(std::string_view /*unit*/) {
  if (failed_)
    return false;
  const TomlValue unit = current();
  point_at_value(unit);
  // No TOML value is a unit: in a neutral copy a member without content is named only.
  if (mode_ == Mode::Neutral)
    return fail_type("unit");
  switch (unit.kind()) {
  case TomlKind::Table:
    if (unit.size() != 0)
      return fail("expected empty table");
    break;
  case TomlKind::Array:
    if (unit.size() != 0)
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
  point_at_value(current());
  return fail(invalid_type(current(), expected).message);
}

bool TomlSource::fail(std::string message) {
  if (failed_)
    return false;
  failed_ = true;
  if (mode_ == Mode::Neutral) {
    // No place of its own: the reader of the whole value places the message.
    error_.text = std::move(message);
    return false;
  }
  error_.text = message;
  read_error_.message = std::move(message);
  read_error_.location = cursor_span();
  read_error_.key_path.clear();
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const Frame& frame = frames_[i];
    if (!frame.has_entry || !frame.keyed || frame.key == nullptr)
      continue;
    // An error about a key itself (an unknown key) is not inside that key's value.
    if (at_key_ && i + 1 == frames_.size())
      continue;
    read_error_.key_path.emplace_back(frame.key->str());
  }
  if (fork_error_)
    *fork_error_ = read_error_;
  return false;
}

bool TomlSource::adopt(const codec::ReadError& error) {
  if (failed_)
    return false;
  if (!fork_error_ || fork_error_->message != error.text)
    return fail(error.text);
  failed_ = true;
  error_ = error;
  read_error_ = *fork_error_;
  return false;
}

std::unique_ptr<codec::Buffered> TomlSource::buffer_next() {
  if (failed_)
    return nullptr;
  point_at_value(current());
  if (mode_ == Mode::Direct) {
    if (auto fault = neutral_copy_fault(current())) {
      // Located at the offending number inside, keyed down to it.
      fail(fault->message);
      read_error_.location = fault->location;
      read_error_.key_path.insert(read_error_.key_path.end(), fault->key_path.begin(),
                                  fault->key_path.end());
      return nullptr;
    }
  }
  return std::make_unique<NeutralBuffer>(current());
}

std::unique_ptr<codec::Source> TomlSource::fork() const {
  if (!fork_error_)
    fork_error_ = std::make_shared<ReadError>();
  auto copy = std::unique_ptr<TomlSource>(new TomlSource(*this));
  copy->failed_ = false;
  copy->error_ = {};
  copy->read_error_ = {};
  return copy;
}

} // namespace base::toml
