#include "base/codec/codec.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/codec/json_value_source.hpp"

namespace base::codec {

void finish_record(RecordDesc& desc) {
  desc.expecting = struct_expecting(desc.name);
  std::size_t count = 0;
  desc.keys.clear();
  for (const Field& f : desc.fields) {
    if (f.skip)
      continue;
    ++count;
    desc.keys.push_back(f.key);
    for (auto alias : f.aliases)
      desc.keys.push_back(alias);
  }
  desc.array_expecting = struct_array_expecting(desc.name, count);
}

bool expect_kind(Source& source, Kind kind, std::string_view expected) {
  Kind found;
  if (!source.peek(found))
    return false;
  if (found != kind)
    return source.fail_type(expected);
  return true;
}

bool take_if_null(Source& source, bool& is_null) {
  Kind found;
  if (!source.peek(found))
    return false;
  is_null = found == Kind::Null;
  return !is_null || source.take_null();
}

bool read_string(Source& source, std::string& out) {
  return expect_kind(source, Kind::String, "a string") && source.take_string(out);
}

bool read_bool(Source& source, bool& out) {
  return expect_kind(source, Kind::Bool, "a boolean") && source.take_bool(out);
}

bool read_any(Source& source, nlohmann::json& out) {
  return source.take_any(out);
}

bool read_float(Source& source, double& out) {
  Number n;
  if (!expect_kind(source, Kind::Number, "f64") || !source.take_number(n))
    return false;
  switch (n.type) {
  case Number::Type::Unsigned: out = static_cast<double>(n.u); break;
  case Number::Type::Signed: out = static_cast<double>(n.i); break;
  case Number::Type::Float: out = n.f; break;
  }
  return true;
}

bool read_unsigned(Source& source, std::uint64_t max, std::string_view name, std::uint64_t& out) {
  Number n;
  if (!expect_kind(source, Kind::Number, name) || !source.take_number(n))
    return false;
  switch (n.type) {
  case Number::Type::Unsigned:
    if (n.u > max)
      return source.fail(invalid_value(n.found(), name));
    out = n.u;
    return true;
  case Number::Type::Signed: return source.fail(invalid_value(n.found(), name));
  case Number::Type::Float: return source.fail(invalid_type(n.found(), name));
  }
  return false;
}

bool read_signed(Source& source, std::int64_t min, std::int64_t max, std::string_view name,
                 std::int64_t& out) {
  Number n;
  if (!expect_kind(source, Kind::Number, name) || !source.take_number(n))
    return false;
  switch (n.type) {
  case Number::Type::Unsigned:
    if (n.u > static_cast<std::uint64_t>(max))
      return source.fail(invalid_value(n.found(), name));
    out = static_cast<std::int64_t>(n.u);
    return true;
  case Number::Type::Signed:
    if (n.i < min || n.i > max)
      return source.fail(invalid_value(n.found(), name));
    out = n.i;
    return true;
  case Number::Type::Float: return source.fail(invalid_type(n.found(), name));
  }
  return false;
}

// ---- Records -------------------------------------------------------------------------------

namespace {

// A key's place in a record, flattened records included: the field and the object it is in.
struct Slot {
  const Field* field = nullptr;
  void* object = nullptr;
  std::size_t index = 0; // among the record's leaves, for the duplicate check
};

void* member_of(const Field& f, void* object);

// Finds the key among the record's fields, descending into flattened ones.
bool find_slot(const RecordDesc& desc, std::string_view key, void* object, std::size_t& index,
               Slot& slot) {
  for (const Field& f : desc.fields) {
    if (f.skip)
      continue;
    if (f.flatten) {
      if (find_slot(f.ops.flattened(), key, member_of(f, object), index, slot))
        return true;
      continue;
    }
    bool match = f.key == key;
    for (std::size_t a = 0; !match && a < f.aliases.size(); ++a)
      match = f.aliases[a] == key;
    if (match) {
      slot = {&f, object, index};
      return true;
    }
    ++index;
  }
  return false;
}

void* member_of(const Field& f, void* object) {
  return f.ops.member(object);
}

class SeenSet {
public:
  bool test(std::size_t i) const { return i < kInline ? (bits_[i / 64] >> (i % 64)) & 1 : false; }
  void set(std::size_t i) {
    if (i < kInline)
      bits_[i / 64] |= std::uint64_t{1} << (i % 64);
  }

private:
  static constexpr std::size_t kInline = 256;
  std::uint64_t bits_[kInline / 64] = {};
};

bool settle_absent(Source& source, const RecordDesc& desc, void* object, const SeenSet& seen,
                   std::size_t& index) {
  for (const Field& f : desc.fields) {
    if (f.skip)
      continue;
    if (f.flatten) {
      if (!settle_absent(source, f.ops.flattened(), member_of(f, object), seen, index)) {
        return false;
      }
      continue;
    }
    if (!seen.test(index)) {
      switch (f.presence) {
      case Presence::Required: return source.fail(missing_field(f.key));
      case Presence::Optional:
      case Presence::OptionalDefaulted:
      case Presence::ThreeState:
        if (f.ops.reset)
          f.ops.reset(object);
        break;
      case Presence::Defaulted: break;
      }
    }
    ++index;
  }
  return true;
}

bool has_flatten(const RecordDesc& desc) {
  for (const Field& f : desc.fields) {
    if (f.flatten)
      return true;
  }
  return false;
}

bool read_object_form(Source& source, const RecordDesc& desc, void* object,
                      std::string_view ignored) {
  if (!source.begin_object())
    return false;
  SeenSet seen;
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!source.next_key(key, more))
      return false;
    if (!more)
      break;
    Slot slot;
    std::size_t index = 0;
    if ((!ignored.empty() && key == ignored) || !find_slot(desc, key, object, index, slot)) {
      if (!ignored.empty() && key == ignored) {
        if (!source.skip())
          return false;
        continue;
      }
      if (desc.deny_unknown)
        return source.fail(unknown_field(key, desc.keys));
      if (!source.skip())
        return false;
      continue;
    }
    if (seen.test(slot.index))
      return source.fail(duplicate_field(slot.field->key));
    seen.set(slot.index);
    if (!slot.field->ops.read(source, slot.object))
      return false;
  }
  if (!source.end_object())
    return false;
  std::size_t index = 0;
  return settle_absent(source, desc, object, seen, index);
}

bool read_array_form(Source& source, const RecordDesc& desc, void* object) {
  if (!source.begin_array())
    return false;
  bool ended = false;
  std::size_t position = 0;
  for (const Field& f : desc.fields) {
    if (f.skip)
      continue;
    bool more = false;
    if (!ended) {
      if (!source.next_element(more))
        return false;
      ended = !more;
    }
    if (ended) {
      if (f.presence == Presence::Defaulted) {
        ++position;
        continue;
      }
      if (f.presence == Presence::OptionalDefaulted || f.presence == Presence::ThreeState) {
        if (f.ops.reset)
          f.ops.reset(object);
        ++position;
        continue;
      }
      // The array is closed before the error, so a text position follows the bracket.
      if (!source.end_array())
        return false;
      return source.fail(invalid_length(position, desc.array_expecting));
    }
    if (!f.ops.read(source, object))
      return false;
    ++position;
  }
  return source.end_array();
}

} // namespace

bool read_record_except(Source& source, const RecordDesc& desc, void* record,
                        std::string_view ignored) {
  Kind kind;
  if (!source.peek(kind))
    return false;
  if (desc.no_fields) {
    // A record without fields travels as null.
    if (kind == Kind::Null)
      return source.take_null();
    return source.fail_type("unit struct " + std::string(desc.name));
  }
  if (kind == Kind::Object) {
    if (read_object_form(source, desc, record, ignored))
      return true;
    source.settle_deferred(Kind::Object);
    return false;
  }
  if (kind == Kind::Array && !has_flatten(desc)) {
    if (read_array_form(source, desc, record))
      return true;
    source.settle_deferred(Kind::Array);
    return false;
  }
  return source.fail_type(desc.expecting);
}

bool read_record(Source& source, const RecordDesc& desc, void* record) {
  return read_record_except(source, desc, record, {});
}

namespace {

void write_fields(Sink& sink, const RecordDesc& desc, const void* record) {
  for (const Field& f : desc.fields) {
    if (f.skip)
      continue;
    if (f.flatten) {
      write_fields(sink, f.ops.flattened(), f.ops.member(const_cast<void*>(record)));
      continue;
    }
    if (f.omit_none && f.ops.is_none && f.ops.is_none(record))
      continue;
    sink.key(f.key);
    f.ops.write(sink, record);
  }
}

} // namespace

void write_record(Sink& sink, const RecordDesc& desc, const void* record) {
  if (desc.no_fields) {
    sink.null();
    return;
  }
  sink.begin_object();
  write_fields(sink, desc, record);
  sink.end_object();
}

// ---- Enumerations --------------------------------------------------------------------------

namespace {

const EnumVariant* find_variant(const EnumDesc& desc, std::string_view name) {
  for (const auto& v : desc.variants) {
    if (v.name == name)
      return &v;
  }
  return nullptr;
}

} // namespace

bool read_enum(Source& source, const EnumDesc& desc, std::int64_t& value) {
  if (desc.string_only) {
    std::string text;
    if (!read_string(source, text))
      return false;
    std::string folded = text;
    if (desc.fold_case) {
      for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
          c = static_cast<char>(c - 'A' + 'a');
      }
    }
    const EnumVariant* v = find_variant(desc, folded);
    if (!v) {
      return source.fail(desc.unknown_message ? desc.unknown_message(text)
                                              : unknown_variant(text, desc.names));
    }
    value = v->value;
    return true;
  }
  std::string_view name;
  bool is_map = false;
  if (!source.begin_enum(name, is_map))
    return false;
  const EnumVariant* v = find_variant(desc, name);
  if (!v) {
    return source.fail(desc.unknown_message ? desc.unknown_message(name)
                                            : unknown_variant(name, desc.names));
  }
  value = v->value;
  return !is_map || source.end_enum_unit();
}

void write_enum(Sink& sink, const EnumDesc& desc, std::int64_t value) {
  for (const auto& v : desc.variants) {
    if (v.value == value) {
      sink.string(v.name);
      return;
    }
  }
  sink.null();
}

// ---- Unions --------------------------------------------------------------------------------

namespace {

bool read_untagged(Source& source, const UnionDesc& desc, void* value) {
  std::unique_ptr<Buffered> buffered = source.buffer_next();
  if (!buffered)
    return false;
  for (std::size_t i = 0; i < desc.variants.size(); ++i) {
    // Each shape reads the value again from its start, into a fresh alternative.
    std::unique_ptr<Source> attempt = buffered->open();
    if (desc.variants[i].record) {
      // A shape with named fields takes the object form only.
      Kind kind;
      if (!attempt->peek(kind) || kind != Kind::Object)
        continue;
    }
    if (desc.variants[i].read(*attempt, desc.ops.emplace(value, i)))
      return true;
  }
  return source.fail_deferred(untagged_mismatch(desc.name));
}

const UnionVariant* find_union_variant(const UnionDesc& desc, std::string_view name,
                                       std::size_t& index) {
  for (std::size_t i = 0; i < desc.variants.size(); ++i) {
    if (desc.variants[i].name == name) {
      index = i;
      return &desc.variants[i];
    }
  }
  return nullptr;
}

// The tag value: a string naming one of the variants.
bool read_tag(Source& source, const UnionDesc& desc, std::size_t& index) {
  Kind kind;
  if (!source.peek(kind))
    return false;
  if (kind != Kind::String)
    return source.fail_type("variant identifier");
  std::string name;
  if (!source.take_string(name))
    return false;
  if (!find_union_variant(desc, name, index))
    return source.fail(unknown_variant(name, desc.names));
  return true;
}

// Reads a variant's record from the object again, with the tag key set aside.
bool read_tagged_body(Source& source, const Buffered& buffered, const UnionDesc& desc,
                      std::size_t index, void* value) {
  std::unique_ptr<Source> body = buffered.open();
  const RecordDesc& record = desc.variants[index].record();
  void* target = desc.ops.emplace(value, index);
  if (read_record_except(*body, record, target, desc.tag))
    return true;
  return source.fail_deferred(body->error().text);
}

bool read_internally_tagged(Source& source, const UnionDesc& desc, void* value) {
  Kind kind;
  if (!source.peek(kind))
    return false;
  if (kind != Kind::Object && kind != Kind::Array)
    return source.fail_type("internally tagged enum " + std::string(desc.name));
  // The value is walked once in document order, so that a bad tag is reported before a later
  // fault, then set aside for the variant's reading. Sources that cannot fork set it aside first.
  std::unique_ptr<Buffered> buffered;
  std::unique_ptr<Source> scan = source.fork();
  const bool forked = scan != nullptr;
  if (!forked) {
    buffered = source.buffer_next();
    if (!buffered)
      return false;
    scan = buffered->open();
  }
  auto take_over = [&] { return source.adopt(scan->error()); };
  std::size_t index = 0;
  const RecordDesc* record = nullptr;
  nlohmann::json rest = nlohmann::json::array();
  if (kind == Kind::Object) {
    bool found = false;
    if (!scan->begin_object())
      return take_over();
    for (;;) {
      bool more = false;
      std::string_view key;
      if (!scan->next_key(key, more))
        return take_over();
      if (!more)
        break;
      if (key == desc.tag) {
        if (found) {
          scan->fail(duplicate_field(desc.tag));
          return take_over();
        }
        found = true;
        if (!read_tag(*scan, desc, index))
          return take_over();
        continue;
      }
      nlohmann::json ignored;
      if (!(forked ? scan->take_any(ignored) : scan->skip()))
        return take_over();
    }
    if (!scan->end_object())
      return take_over();
    if (!found) {
      scan->fail(missing_field(desc.tag));
      return take_over();
    }
  } else {
    // The array form: the tag, then the variant's values in order.
    if (!scan->begin_array())
      return take_over();
    bool more = false;
    if (!scan->next_element(more))
      return take_over();
    if (!more) {
      if (scan->end_array())
        scan->fail(missing_field(desc.tag));
      return take_over();
    }
    if (!read_tag(*scan, desc, index))
      return take_over();
    for (;;) {
      if (!scan->next_element(more))
        return take_over();
      if (!more)
        break;
      if (!scan->take_any(rest.emplace_back()))
        return take_over();
    }
    if (!scan->end_array())
      return take_over();
  }
  if (!buffered) {
    buffered = source.buffer_next();
    if (!buffered)
      return false;
  }
  record = &desc.variants[index].record();
  if (kind == Kind::Object)
    return read_tagged_body(source, *buffered, desc, index, value);
  std::size_t wanted = 0;
  for (const Field& f : record->fields)
    wanted += f.skip ? 0 : 1;
  if (rest.size() > wanted) {
    return source.fail_deferred(invalid_length(
        rest.size(), fmt::format("{} element{} in sequence", wanted, wanted == 1 ? "" : "s")));
  }
  JsonValueSource body(rest);
  if (read_record(body, *record, desc.ops.emplace(value, index)))
    return true;
  return source.fail_deferred(body.error().text);
}

} // namespace

bool read_union(Source& source, const UnionDesc& desc, void* value) {
  if (desc.repr == UnionRepr::Untagged)
    return read_untagged(source, desc, value);
  return read_internally_tagged(source, desc, value);
}

void write_union(Sink& sink, const UnionDesc& desc, const void* value) {
  std::size_t i = desc.ops.index(value);
  if (i >= desc.variants.size()) {
    sink.null();
    return;
  }
  const void* inner = desc.ops.get(value, i);
  if (desc.repr == UnionRepr::Untagged) {
    desc.variants[i].write(sink, inner);
    return;
  }
  const RecordDesc& rec = desc.variants[i].record();
  sink.begin_object();
  sink.key(desc.tag);
  sink.string(desc.variants[i].name);
  write_fields(sink, rec, inner);
  sink.end_object();
}

} // namespace base::codec
