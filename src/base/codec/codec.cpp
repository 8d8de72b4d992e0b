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

// Whether a field's name is the key: most names already differ in length or first letter, so
// few of them need a whole comparison.
bool names(std::string_view name, std::string_view key) {
  return name.size() == key.size() && (key.empty() || name[0] == key[0]) && name == key;
}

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
    bool match = names(f.key, key);
    for (std::size_t a = 0; !match && a < f.aliases.size(); ++a)
      match = names(f.aliases[a], key);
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

// Whether the record's keys are its fields' own, with no field flattened, skipped or aliased.
// Descriptors give their fields distinct keys, so the search for such a key may start
// anywhere: at the field after the last one read, as keys mostly come in declaration order. A
// record whose key list was edited after it was built searches from its first field as ever.
bool plain_keys(const RecordDesc& desc) {
  if (desc.keys.size() != desc.fields.size())
    return false;
  for (const Field& f : desc.fields) {
    if (f.skip || f.flatten || !f.aliases.empty())
      return false;
  }
  return true;
}

// A plain record's field for the key, looked for from `next` round to the field before it;
// `next` then stands after the field found.
bool find_plain_slot(const RecordDesc& desc, std::string_view key, void* object, std::size_t& next,
                     Slot& slot) {
  const std::size_t n = desc.fields.size();
  std::size_t i = next < n ? next : 0;
  for (std::size_t tried = 0; tried < n; ++tried) {
    const Field& f = desc.fields[i];
    if (names(f.key, key)) {
      slot = {&f, object, i};
      next = i + 1;
      return true;
    }
    if (++i == n)
      i = 0;
  }
  return false;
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
  const bool plain = plain_keys(desc);
  std::size_t next = 0; // where a plain record's search starts
  const auto find = [&](std::string_view key, Slot& slot) {
    if (plain)
      return find_plain_slot(desc, key, object, next, slot);
    std::size_t index = 0;
    return find_slot(desc, key, object, index, slot);
  };
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!source.next_key(key, more))
      return false;
    if (!more)
      break;
    Slot slot;
    if ((!ignored.empty() && key == ignored) || !find(key, slot)) {
      if (!ignored.empty() && key == ignored) {
        if (!source.skip())
          return false;
        continue;
      }
      if (desc.deny_unknown)
        return source.fail_deferred(unknown_field(key, desc.keys));
      if (!source.skip())
        return false;
      continue;
    }
    // Like a missing key, a repeated one is placed where the object reader stands once it
    // has stepped over the blanks (and a closing brace) that follow the key.
    if (seen.test(slot.index))
      return source.fail_deferred(duplicate_field(slot.field->key));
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

void write_record_fields(Sink& sink, const RecordDesc& desc, const void* record) {
  for (const Field& f : desc.fields) {
    if (f.skip)
      continue;
    if (f.flatten) {
      write_record_fields(sink, f.ops.flattened(), f.ops.member(const_cast<void*>(record)));
      continue;
    }
    if (f.omit_none && f.ops.is_none && f.ops.is_none(record))
      continue;
    sink.key(f.key);
    f.ops.write(sink, record);
  }
}

void write_record(Sink& sink, const RecordDesc& desc, const void* record) {
  if (desc.no_fields) {
    sink.null();
    return;
  }
  sink.begin_object();
  write_record_fields(sink, desc, record);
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
      // A message of the type's own is raised after the string was read, so it is placed
      // by the enclosing container, as other errors of a finished value are.
      if (desc.unknown_message)
        return source.fail_deferred(desc.unknown_message(text));
      return source.fail(unknown_variant(text, desc.names));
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
  return !is_map || source.end_enum_unit(desc.unit_expecting);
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

} // namespace base::codec
