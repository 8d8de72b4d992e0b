// Type descriptions from the record descriptors: the same descriptor that reads and writes a
// record describes it to the typed bindings, so the two cannot drift apart.
//   TypeExpr ref = describe_type<AppError>(collection);   // registers AppError and its parts
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/codec/descriptor.hpp"
#include "base/codec/raw_json.hpp"
#include "base/codec/type_model.hpp"

namespace base::codec {

TypeId type_id_of(std::string_view name, const Declaration& declaration);

TypeExpr describe_record_type(TypeCollection& types, const RecordDesc& desc);
TypeExpr describe_enum_type(TypeCollection& types, const EnumDesc& desc);
TypeExpr describe_union_type(TypeCollection& types, const UnionDesc& desc);
// The exporter's own description of an arbitrary JSON value, `JsonValue`.
TypeExpr json_value_type(TypeCollection& types);

namespace detail {

template <class T> struct is_optional_t : std::false_type {};
template <class T> struct is_optional_t<std::optional<T>> : std::true_type {};
template <class T> struct is_vector_t : std::false_type {};
template <class T, class A> struct is_vector_t<std::vector<T, A>> : std::true_type {};
template <class T> struct is_map_t : std::false_type {};
template <class V, class C, class A>
struct is_map_t<std::map<std::string, V, C, A>> : std::true_type {};
template <class V, class H, class E, class A>
struct is_map_t<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};
template <class T> struct no_type_for : std::false_type {};

} // namespace detail

// The type expression of a member type; described types are registered on the way.
template <class T> TypeExpr type_of(TypeCollection& types) {
  if constexpr (std::is_same_v<T, std::string>) {
    return TypeExpr::of(Primitive::String);
  } else if constexpr (std::is_same_v<T, bool>) {
    return TypeExpr::of(Primitive::Boolean);
  } else if constexpr (std::is_same_v<T, nlohmann::json> || std::is_same_v<T, RawJson>) {
    return json_value_type(types);
  } else if constexpr (std::is_integral_v<T>) {
    constexpr bool s = std::is_signed_v<T>;
    switch (sizeof(T)) {
    case 1: return TypeExpr::of(s ? Primitive::Int8 : Primitive::UInt8);
    case 2: return TypeExpr::of(s ? Primitive::Int16 : Primitive::UInt16);
    case 4: return TypeExpr::of(s ? Primitive::Int32 : Primitive::UInt32);
    default: return TypeExpr::of(s ? Primitive::Int64 : Primitive::UInt64);
    }
  } else if constexpr (std::is_same_v<T, float>) {
    return TypeExpr::of(Primitive::Float32);
  } else if constexpr (std::is_floating_point_v<T>) {
    return TypeExpr::of(Primitive::Float64);
  } else if constexpr (detail::is_optional_t<T>::value) {
    using Inner = typename T::value_type;
    if constexpr (detail::is_optional_t<Inner>::value) {
      return TypeExpr::nullable(type_of<typename Inner::value_type>(types));
    } else {
      return TypeExpr::nullable(type_of<Inner>(types));
    }
  } else if constexpr (detail::is_vector_t<T>::value) {
    return TypeExpr::list(type_of<typename T::value_type>(types));
  } else if constexpr (detail::is_map_t<T>::value) {
    return TypeExpr::map(TypeExpr::of(Primitive::String), type_of<typename T::mapped_type>(types));
  } else if constexpr (requires {
                         { describe(Tag<T>{}) } -> std::same_as<const RecordDesc&>;
                       }) {
    return describe_record_type(types, describe(Tag<T>{}));
  } else if constexpr (requires {
                         { describe(Tag<T>{}) } -> std::same_as<const EnumDesc&>;
                       }) {
    return describe_enum_type(types, describe(Tag<T>{}));
  } else if constexpr (requires {
                         { describe(Tag<T>{}) } -> std::same_as<const UnionDesc&>;
                       }) {
    return describe_union_type(types, describe(Tag<T>{}));
  } else {
    static_assert(detail::no_type_for<T>::value, "no type description for this type");
  }
}

// The named-type operation of a described type.
template <class T> TypeExpr describe_type(TypeCollection& types) {
  return type_of<T>(types);
}

} // namespace base::codec
