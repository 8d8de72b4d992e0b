#include "base/codec/type_model.hpp"

#include <fmt/format.h>

#include "base/log/panic.hpp"

namespace base::codec {

std::string_view primitive_name(Primitive p) {
  switch (p) {
  case Primitive::Int8: return "int8";
  case Primitive::Int16: return "int16";
  case Primitive::Int32: return "int32";
  case Primitive::Int64: return "int64";
  case Primitive::Int128: return "int128";
  case Primitive::SSize: return "ssize";
  case Primitive::UInt8: return "uint8";
  case Primitive::UInt16: return "uint16";
  case Primitive::UInt32: return "uint32";
  case Primitive::UInt64: return "uint64";
  case Primitive::UInt128: return "uint128";
  case Primitive::Size: return "size";
  case Primitive::Float32: return "float32";
  case Primitive::Float64: return "float64";
  case Primitive::Boolean: return "boolean";
  case Primitive::Char: return "char";
  case Primitive::String: return "string";
  }
  return "string";
}

std::uint64_t fnv1a64(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

TypeId make_type_id(std::string_view name, std::string_view module, unsigned line,
                    unsigned column) {
  return {name, fnv1a64(fmt::format("{}::{}:{}:{}", name, module, line, column))};
}

std::string declaration_site(std::string_view file, unsigned line, unsigned column) {
  std::string path(file);
  auto root = path.rfind("/src/");
  if (root != std::string::npos)
    path.erase(0, root + 5);
  for (char& c : path) {
    if (c == '/')
      c = '\\';
  }
  return fmt::format("{}:{}:{}", path, line, column);
}

TypeExpr TypeExpr::of(Primitive p) {
  TypeExpr t;
  t.kind = Kind::Primitive;
  t.primitive = p;
  return t;
}

TypeExpr TypeExpr::list(TypeExpr element) {
  TypeExpr t;
  t.kind = Kind::List;
  t.children.push_back(std::move(element));
  return t;
}

TypeExpr TypeExpr::map(TypeExpr key, TypeExpr value) {
  TypeExpr t;
  t.kind = Kind::Map;
  t.children.push_back(std::move(key));
  t.children.push_back(std::move(value));
  return t;
}

TypeExpr TypeExpr::nullable(TypeExpr inner) {
  TypeExpr t;
  t.kind = Kind::Nullable;
  t.children.push_back(std::move(inner));
  return t;
}

TypeExpr TypeExpr::reference(std::string_view name, TypeId id) {
  TypeExpr t;
  t.kind = Kind::Reference;
  t.name = name;
  t.id = id;
  return t;
}

TypeExpr TypeCollection::named(TypeId id, const std::function<NamedType()>& build) {
  TypeExpr reference = TypeExpr::reference(id.name, id);
  if (entries_.count(id))
    return reference;
  entries_.emplace(id, std::nullopt); // the placeholder guards against recursion
  NamedType description = build();
  entries_[id] = std::move(description);
  return reference;
}

TypeExpr TypeCollection::inline_body(TypeId enclosing, const std::function<TypeExpr()>& build) {
  if (inline_stack_.size() >= kMaxInlineDepth)
    base::panic("Type recursion limit exceeded!");
  inline_stack_.push_back(enclosing);
  TypeExpr body = build();
  if (!inline_stack_.empty())
    inline_stack_.pop_back();
  return body;
}

const NamedType* TypeCollection::find(const TypeId& id) const {
  auto it = entries_.find(id);
  if (it == entries_.end() || !it->second)
    return nullptr;
  return &*it->second;
}

} // namespace base::codec
