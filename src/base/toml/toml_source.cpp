#include "base/toml/toml_source.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <typeinfo>

#include "base/toml/toml_describe.hpp"
#include "base/toml/toml_read.hpp"

namespace base::toml {

namespace codec = base::codec;

namespace {

// A value set aside by `buffer_next()`: read again from the document, in the neutral mode.
class NeutralBuffer final : public codec::Buffered {
public:
  NeutralBuffer(const TomlValue& value, std::shared_ptr<const TomlValue> keep)
      : value_(value), keep_(std::move(keep)) {}
  std::unique_ptr<codec::Source> open() const override {
    return std::make_unique<TomlSource>(value_, TomlSource::Mode::Neutral);
  }
  const TomlValue& value() const { return value_; }

private:
  const TomlValue& value_;
  std::shared_ptr<const TomlValue> keep_; // the date-time table `value_` lies in, if any
};

std::shared_ptr<const TomlValue> datetime_table(const TomlValue& datetime) {
  auto table = std::make_shared<TomlValue>();
  table->kind = TomlKind::Table;
  table->span = datetime.span;
  TomlValue text;
  text.kind = TomlKind::String;
  text.span = datetime.span;
  text.text = datetime.text;
  table->entries.push_back(TomlEntry{std::string(kDatetimeMarker), datetime.span, std::move(text)});
  return table;
}

} // namespace

const TomlValue* set_aside_toml_value(const codec::Buffered& buffered) {
  // The buffer is of this exact (final) type: comparing the type costs less than a cast that
  // searches a hierarchy, and this is asked once per shape of every value with several.
  if (typeid(buffered) != typeid(NeutralBuffer))
    return nullptr;
  return &static_cast<const NeutralBuffer&>(buffered).value();
}

TomlSource::TomlSource(const TomlValue& root, Mode mode)
    : current_(&root), mode_(mode), cursor_(root.span) {}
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

const TomlValue* TomlSource::enter_table(Frame& frame) {
  if (current().kind != TomlKind::DateTime)
    return current_;
  // Seen as a table of one entry under the marker key, holding the date-time's text.
  frame.synthetic = datetime_table(current());
  frame.keyed = false;
  return frame.synthetic.get();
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

// Elements a record does not ask for are left unread in the document; a neutral copy
// refuses them, with the number that was wanted.
bool TomlSource::end_array() {
  if (failed_)
    return false;
  const std::size_t taken = frames_.back().next;
  const std::size_t length = frames_.back().node->items.size();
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
  const TomlValue& v = current();
  point_at(v.span, false);
  if (v.kind != TomlKind::Table && v.kind != TomlKind::DateTime)
    return fail_type("a map");
  Frame frame{nullptr, current_};
  frame.node = enter_table(frame);
  frames_.push_back(std::move(frame));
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
  if (mode_ == Mode::Neutral)
    return begin_neutral_enum(name, is_map);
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

// A name, or a table of one entry whose key names the member and whose value is its content
// (a date-time being the table of its marker key).
bool TomlSource::begin_neutral_enum(std::string_view& name, bool& is_map) {
  const TomlValue& v = current();
  point_at(v.span, false);
  if (v.kind == TomlKind::String) {
    name = v.text;
    is_map = false;
    return true;
  }
  if (v.kind != TomlKind::Table && v.kind != TomlKind::DateTime)
    return fail_type("string or map");
  Frame frame{nullptr, current_};
  frame.node = enter_table(frame);
  if (frame.node->entries.size() != 1)
    return fail(codec::invalid_value(codec::Found::map(), "map with a single key"));
  frame.entry = &frame.node->entries.front();
  frame.keyed = false;
  frame.next = 1;
  frames_.push_back(std::move(frame));
  const TomlEntry& entry = *frames_.back().entry;
  name = entry.key;
  is_map = true;
  current_ = &entry.value;
  point_at(entry.key_span, true);
  return true;
}

bool TomlSource::end_enum_unit() {
  if (failed_)
    return false;
  const TomlValue& unit = current();
  point_at(unit.span, false);
  // No TOML value is a unit: in a neutral copy a member without content is named only.
  if (mode_ == Mode::Neutral)
    return fail_type("unit");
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
  if (mode_ == Mode::Neutral) {
    // No place of its own: the reader of the whole value places the message.
    error_.text = std::move(message);
    return false;
  }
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
  point_at(current().span, false);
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
  return std::make_unique<NeutralBuffer>(current(),
                                         frames_.empty() ? nullptr : frames_.back().synthetic);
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
