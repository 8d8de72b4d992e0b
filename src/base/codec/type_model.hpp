// The type description model the typed front-end declarations are generated from: type
// identities, named type descriptions with record or enumeration bodies, type expressions,
// and the collection that registers each type once (with a placeholder as recursion guard)
// and inlines flattened records at most 25 levels deep.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::codec {

enum class Primitive : std::uint8_t {
  Int8,
  Int16,
  Int32,
  Int64,
  Int128,
  SSize,
  UInt8,
  UInt16,
  UInt32,
  UInt64,
  UInt128,
  Size,
  Float32,
  Float64,
  Boolean,
  Char,
  String,
};

// The catalogue notation ("int32", "size", "string").
std::string_view primitive_name(Primitive p);

// Name plus the 64-bit FNV-1a hash of "name::module:line:column". Ordered by name (bytes,
// shorter prefix first), then by hash.
struct TypeId {
  std::string_view name;
  std::uint64_t hash = 0;

  friend bool operator==(const TypeId&, const TypeId&) = default;
  friend bool operator<(const TypeId& a, const TypeId& b) {
    if (a.name != b.name)
      return a.name < b.name;
    return a.hash < b.hash;
  }
};

std::uint64_t fnv1a64(std::string_view text);
// The identity of a type declared in `module` (a path from `brackenfold_desktop_lib`) at
// line:column.
TypeId make_type_id(std::string_view name, std::string_view module, unsigned line, unsigned column);

struct TypeExpr;

struct FieldDescription {
  std::string_view name; // the serialised key
  std::string doc;
  bool deprecated = false;
  std::vector<TypeExpr> type; // empty for a skipped field, else exactly one
  bool optional = false;      // the key may be missing
  bool flatten = false;
};

enum class EnumRepr : std::uint8_t { External, Internal, Untagged, Adjacent };

struct VariantDescription {
  enum class Shape : std::uint8_t { Unit, Named, Unnamed };
  std::string_view name;
  std::string doc;
  bool deprecated = false;
  Shape shape = Shape::Unit;
  std::vector<FieldDescription> fields; // Named
  std::vector<TypeExpr> unnamed;        // Unnamed
  bool skip = false;
};

struct TypeExpr {
  enum class Kind : std::uint8_t { Primitive, List, Map, Nullable, Record, Enumeration, Reference };
  Kind kind = Kind::Primitive;
  Primitive primitive = Primitive::String;
  std::vector<TypeExpr> children; // list: element; map: key, value; nullable: inner
  // Record, enumeration and reference.
  std::string_view name;
  TypeId id;
  bool has_fields = true; // records: false for a record with no fields at all
  std::vector<FieldDescription> fields;
  EnumRepr repr = EnumRepr::External;
  std::string_view tag; // internally tagged: the tag key
  std::vector<VariantDescription> variants;

  static TypeExpr of(Primitive p);
  static TypeExpr list(TypeExpr element);
  static TypeExpr map(TypeExpr key, TypeExpr value);
  static TypeExpr nullable(TypeExpr inner);
  static TypeExpr reference(std::string_view name, TypeId id);
};

struct NamedType {
  std::string_view name;
  std::string doc;
  bool deprecated = false;
  TypeExpr body; // a record or an enumeration
  TypeId id;
  std::string site; // "desktop\\api\\types\\app_error.cpp:67:3"
};

class TypeCollection {
public:
  // The named-type operation: registers the type once (the builder may register others,
  // recursively; a type met again while its own body is built gets a plain reference) and
  // returns a reference to it.
  TypeExpr named(TypeId id, const std::function<NamedType()>& build);

  // Inlines a flattened record's body built by `build`, inside the type `enclosing`.
  // Panics with "Type recursion limit exceeded!" past 25 nested levels.
  TypeExpr inline_body(TypeId enclosing, const std::function<TypeExpr()>& build);

  // nullptr for an unknown identity or a placeholder.
  const NamedType* find(const TypeId& id) const;
  bool contains(const TypeId& id) const { return entries_.count(id) != 0; }
  std::size_t size() const { return entries_.size(); }
  const std::map<TypeId, std::optional<NamedType>>& entries() const { return entries_; }

private:
  static constexpr std::size_t kMaxInlineDepth = 25;
  std::map<TypeId, std::optional<NamedType>> entries_;
  std::vector<TypeId> inline_stack_;
};

// "src"-relative path of a source file with "\" separators, then ":line:column".
std::string declaration_site(std::string_view file, unsigned line, unsigned column);

} // namespace base::codec
