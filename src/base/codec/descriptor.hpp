// The descriptor model: what the readers, the writers and the type descriptions know of a
// record (its keys in declaration order with presence, aliases, flatten and documentation),
// of an enumeration (its listed strings and reading shapes) and of a union (its shapes in
// order). A record is a plain struct plus one descriptor, which its module provides as
//   const base::codec::RecordDesc& describe(base::codec::Tag<MyRecord>);
// declared beside the struct and defined in its .cpp with the builders of codec.hpp.
// This header is light on purpose: include it where records are declared.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace base::codec {

class Source;
class Sink;
class TypeCollection;
struct TypeExpr;

template <class T> struct Tag {};

// How a key is read when absent or null (the array form follows the same words: a missing
// element is excused only for the defaulted kinds).
enum class Presence : std::uint8_t {
  Required,          // absent: "missing field"; null: a type error unless the value takes null
  Optional,          // absent or null: none
  Defaulted,         // absent: the struct's default member value; null: a type error
  OptionalDefaulted, // absent or null: none, also as a missing array element
  ThreeState,        // absent, null and a value kept apart (std::optional<std::optional<X>>)
};

struct RecordDesc;

// Type-erased operations on one member of a record.
struct FieldOps {
  bool (*read)(Source&, void* record) = nullptr;
  void (*write)(Sink&, const void* record) = nullptr;
  bool (*is_none)(const void* record) = nullptr; // absent for values without a none
  void (*reset)(void* record) = nullptr;         // sets none, for Optional kinds
  void (*type)(TypeCollection&, TypeExpr& out) = nullptr;
  const RecordDesc& (*flattened)() = nullptr; // the inner record of a flattened field
  void* (*member)(void* record) = nullptr;    // the flattened member's address
};

struct Field {
  std::string_view key;
  Presence presence = Presence::Required;
  bool omit_none = false; // writers leave the key out when the value is none
  bool flatten = false;   // the inner record's keys stand in this object
  bool skip = false;      // never read or written (kept for the type description)
  bool size_type = false; // described as `size` (pointer width) rather than `uint64`
  std::string_view doc;
  std::vector<std::string_view> aliases;
  FieldOps ops;

  Field&& documented(std::string_view text) && {
    doc = text;
    return std::move(*this);
  }
  // Absent (or a missing array element) keeps the struct's default member value.
  Field&& defaulted() && {
    presence = presence == Presence::Optional ? Presence::OptionalDefaulted : Presence::Defaulted;
    return std::move(*this);
  }
  Field&& omit_when_none() && {
    omit_none = true;
    return std::move(*this);
  }
  Field&& alias(std::string_view other) && {
    aliases.push_back(other);
    return std::move(*this);
  }
  Field&& skipped() && {
    skip = true;
    return std::move(*this);
  }
  // For a hand-made field (its own read or write): describe it as the wire type T.
  // Defined in codec.hpp.
  template <class T> Field&& described_as() &&;
  Field&& as_size() && {
    size_type = true;
    return std::move(*this);
  }
};

// Where a described type is declared: the module path (for its identity) and the site.
struct Declaration {
  std::string_view module; // "brackenfold_desktop_lib::error"
  std::source_location site;
};

struct RecordDesc {
  std::string_view name;
  std::string_view doc;
  std::string expecting;       // "struct Name" / "struct variant Union::Variant"
  std::string array_expecting; // "struct Name with N elements"
  std::vector<Field> fields;
  bool deny_unknown = false; // "unknown field" instead of skipping
  bool no_fields = false;    // a payload-less record (no fields, unlike an empty list)
  Declaration declaration;
  std::vector<std::string_view> keys; // every key and alias, for "unknown field"

  RecordDesc&& documented(std::string_view text) && {
    doc = text;
    return std::move(*this);
  }
  RecordDesc&& rejecting_unknown_keys() && {
    deny_unknown = true;
    return std::move(*this);
  }
};

struct EnumVariant {
  std::int64_t value;
  std::string_view name;
  std::string_view doc = {};
};

struct EnumDesc {
  std::string_view name;
  std::string_view doc;
  std::vector<EnumVariant> variants;
  std::vector<std::string_view> names; // in declaration order, for "unknown variant"
  // Reading shapes: a listed string, and unless string_only a one-key map with a null value.
  bool string_only = false;
  bool fold_case = false; // ASCII letters folded to lower case before matching
  // Replaces "unknown variant" when set (given: the text as it came).
  std::string (*unknown_message)(std::string_view given) = nullptr;
  // What a one-key map's value must be, as the invalid-type error words it: the enumerations
  // of the records differ ("unit variant" for most, "unit" for some).
  std::string_view unit_expecting = "unit variant";
  Declaration declaration;

  EnumDesc&& documented(std::string_view text) && {
    doc = text;
    return std::move(*this);
  }
  EnumDesc&& expecting_unit_as(std::string_view text) && {
    unit_expecting = text;
    return std::move(*this);
  }
};

// Unions with data: each shape is a record (a variant with named fields).
enum class UnionRepr : std::uint8_t { InternallyTagged, Untagged };

struct UnionVariant {
  std::string_view name; // the tag value
  std::string_view doc;
  // The alternative's record, when it is one (required for internally tagged unions);
  // otherwise the alternative is any value form, read and written by the operations below.
  const RecordDesc& (*record)() = nullptr;
  bool (*read)(Source&, void* alternative) = nullptr;
  void (*write)(Sink&, const void* alternative) = nullptr;
  void (*type)(TypeCollection&, TypeExpr& out) = nullptr;
};

struct UnionOps {
  std::size_t (*index)(const void* value);
  const void* (*get)(const void* value, std::size_t index);
  void* (*emplace)(void* value, std::size_t index);
};

struct UnionDesc {
  std::string_view name;
  std::string_view doc;
  UnionRepr repr = UnionRepr::InternallyTagged;
  std::string_view tag; // internally tagged: the key holding the variant's name
  std::vector<UnionVariant> variants;
  std::vector<std::string_view> names;
  UnionOps ops;
  Declaration declaration;

  UnionDesc&& documented(std::string_view text) && {
    doc = text;
    return std::move(*this);
  }
};

} // namespace base::codec
