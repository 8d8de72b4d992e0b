// The generic readers and writers over descriptors, and the builders that make descriptors.
// Include this in the .cpp that defines a record's descriptor:
//
//   const RecordDesc& describe(Tag<PublishBlocker>) {
//     static const RecordDesc desc = record<PublishBlocker>("PublishBlocker", {
//         field<&PublishBlocker::path>("path"),
//         field<&PublishBlocker::slug>("slug"),
//         field<&PublishBlocker::reason>("reason"),
//     }, "brackenfold_desktop_lib::error");
//     return desc;
//   }
//
// Member types map to value forms: std::string (text), bool, the integer widths (u8..i64),
// double (number), std::optional<X> (optional), std::optional<std::optional<X>> (three
// states), std::vector<X> (list), std::map/std::unordered_map<std::string, X> (map),
// nlohmann::json (any JSON value), and described records, enumerations and unions.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/codec/descriptor.hpp"
#include "base/codec/raw_json.hpp"
#include "base/codec/sink.hpp"
#include "base/codec/source.hpp"
#include "base/codec/type_describe.hpp"

namespace base::codec {

// The workers, not templates (codec.cpp).
bool read_record(Source& source, const RecordDesc& desc, void* record);
// The same, with one key skipped as unknown (an internally tagged union's tag).
bool read_record_except(Source& source, const RecordDesc& desc, void* record,
                        std::string_view ignored);
void write_record(Sink& sink, const RecordDesc& desc, const void* record);
// A record's keys and values without the enclosing braces (flattened or tagged writing).
void write_record_fields(Sink& sink, const RecordDesc& desc, const void* record);
bool read_enum(Source& source, const EnumDesc& desc, std::int64_t& value);
void write_enum(Sink& sink, const EnumDesc& desc, std::int64_t value);
bool read_union(Source& source, const UnionDesc& desc, void* value);
void write_union(Sink& sink, const UnionDesc& desc, const void* value);
bool read_unsigned(Source& source, std::uint64_t max, std::string_view name, std::uint64_t& out);
bool read_signed(Source& source, std::int64_t min, std::int64_t max, std::string_view name,
                 std::int64_t& out);
bool read_float(Source& source, double& out);
bool read_bool(Source& source, bool& out);
bool read_string(Source& source, std::string& out);
bool read_any(Source& source, nlohmann::json& out);
// Peeks; when the next value is null, consumes it and sets `is_null`.
bool take_if_null(Source& source, bool& is_null);
// Peeks; when the next value is not of the kind, fails with the invalid-type error.
bool expect_kind(Source& source, Kind kind, std::string_view expected);
void finish_record(RecordDesc& desc);

template <class T>
concept DescribedRecord = requires {
  { describe(Tag<T>{}) } -> std::same_as<const RecordDesc&>;
};
template <class T>
concept DescribedEnum = requires {
  { describe(Tag<T>{}) } -> std::same_as<const EnumDesc&>;
};
template <class T>
concept DescribedUnion = requires {
  { describe(Tag<T>{}) } -> std::same_as<const UnionDesc&>;
};

namespace detail {

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_vector : std::false_type {};
template <class T, class A> struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T> struct is_string_map : std::false_type {};
template <class V, class C, class A>
struct is_string_map<std::map<std::string, V, C, A>> : std::true_type {};
template <class V, class H, class E, class A>
struct is_string_map<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};

template <class T> constexpr std::string_view integer_name() {
  if constexpr (std::is_signed_v<T>) {
    switch (sizeof(T)) {
    case 1: return "i8";
    case 2: return "i16";
    case 4: return "i32";
    default: return "i64";
    }
  } else {
    switch (sizeof(T)) {
    case 1: return "u8";
    case 2: return "u16";
    case 4: return "u32";
    default: return "u64";
    }
  }
}

template <class T> struct always_false : std::false_type {};

} // namespace detail

template <class T> bool read_into(Source& source, T& out);
template <class T> void write_to(Sink& sink, const T& value);

template <class T> bool read_into(Source& source, T& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    return read_string(source, out);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(source, out);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return read_any(source, out);
  } else if constexpr (std::is_same_v<T, RawJson>) {
    return source.take_raw(out.text);
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>) {
      std::int64_t v = 0;
      if (!read_signed(source, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                       detail::integer_name<T>(), v)) {
        return false;
      }
      out = static_cast<T>(v);
    } else {
      std::uint64_t v = 0;
      if (!read_unsigned(source, std::numeric_limits<T>::max(), detail::integer_name<T>(), v)) {
        return false;
      }
      out = static_cast<T>(v);
    }
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    double v = 0;
    if (!read_float(source, v))
      return false;
    out = static_cast<T>(v);
    return true;
  } else if constexpr (detail::is_optional<T>::value) {
    Kind kind;
    if (!source.peek(kind))
      return false;
    if (kind == Kind::Null) {
      if (!source.take_null())
        return false;
      if constexpr (detail::is_optional<typename T::value_type>::value) {
        out.emplace(); // three states: null kept apart from absent
      } else {
        out.reset();
      }
      return true;
    }
    // Optional texts are the commonest fields: the kind just seen serves, without a second look.
    if constexpr (std::is_same_v<typename T::value_type, std::string>) {
      if (kind != Kind::String)
        return source.fail_type("a string");
      return source.take_string(out.emplace());
    }
    return read_into(source, out.emplace());
  } else if constexpr (detail::is_vector<T>::value) {
    if (!expect_kind(source, Kind::Array, "a sequence") || !source.begin_array())
      return false;
    out.clear();
    for (;;) {
      bool more = false;
      if (!source.next_element(more))
        return false;
      if (!more)
        break;
      if (!read_into(source, out.emplace_back())) {
        source.settle_deferred(Kind::Array);
        return false;
      }
    }
    return source.end_array();
  } else if constexpr (detail::is_string_map<T>::value) {
    if (!expect_kind(source, Kind::Object, "a map") || !source.begin_object())
      return false;
    out.clear();
    for (;;) {
      bool more = false;
      std::string_view key;
      if (!source.next_key(key, more))
        return false;
      if (!more)
        break;
      typename T::mapped_type value{};
      std::string owned(key);
      if (!read_into(source, value)) {
        source.settle_deferred(Kind::Object);
        return false;
      }
      out.insert_or_assign(std::move(owned), std::move(value));
    }
    return source.end_object();
  } else if constexpr (DescribedRecord<T>) {
    return read_record(source, describe(Tag<T>{}), &out);
  } else if constexpr (DescribedEnum<T>) {
    std::int64_t v = 0;
    if (!read_enum(source, describe(Tag<T>{}), v))
      return false;
    out = static_cast<T>(v);
    return true;
  } else if constexpr (DescribedUnion<T>) {
    return read_union(source, describe(Tag<T>{}), &out);
  } else {
    static_assert(detail::always_false<T>::value, "no descriptor for this type");
  }
}

template <class T> void write_to(Sink& sink, const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    sink.string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    sink.boolean(value);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    sink.any(value);
  } else if constexpr (std::is_same_v<T, RawJson>) {
    sink.raw(value.text);
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>) {
      sink.signed_integer(value);
    } else {
      sink.unsigned_integer(value);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    sink.floating(static_cast<double>(value));
  } else if constexpr (detail::is_optional<T>::value) {
    if (value) {
      write_to(sink, *value);
    } else {
      sink.null();
    }
  } else if constexpr (detail::is_vector<T>::value) {
    sink.begin_array();
    for (const auto& element : value)
      write_to(sink, element);
    sink.end_array();
  } else if constexpr (detail::is_string_map<T>::value) {
    sink.begin_object();
    for (const auto& [k, v] : value) {
      sink.key(k);
      write_to(sink, v);
    }
    sink.end_object();
  } else if constexpr (DescribedRecord<T>) {
    write_record(sink, describe(Tag<T>{}), &value);
  } else if constexpr (DescribedEnum<T>) {
    write_enum(sink, describe(Tag<T>{}), static_cast<std::int64_t>(value));
  } else if constexpr (DescribedUnion<T>) {
    write_union(sink, describe(Tag<T>{}), &value);
  } else {
    static_assert(detail::always_false<T>::value, "no descriptor for this type");
  }
}

// ---- Builders ------------------------------------------------------------------------------

namespace detail {

template <auto Member> struct member_traits;
template <class C, class M, M C::*P> struct member_traits<P> {
  using record = C;
  using value = M;
};

} // namespace detail

template <class T> Field&& Field::described_as() && {
  ops.type = [](TypeCollection& types, TypeExpr& out) { out = type_of<T>(types); };
  return std::move(*this);
}

// One key of a record. Presence follows the member's type (std::optional: optional; nested
// std::optional: three states; anything else: required); .defaulted() and friends adjust it.
template <auto Member> Field field(std::string_view key) {
  using C = typename detail::member_traits<Member>::record;
  using M = typename detail::member_traits<Member>::value;
  Field f;
  f.key = key;
  f.ops.read = [](Source& s, void* o) { return read_into(s, static_cast<C*>(o)->*Member); };
  f.ops.write = [](Sink& s, const void* o) { write_to(s, static_cast<const C*>(o)->*Member); };
  f.ops.type = [](TypeCollection& types, TypeExpr& out) { out = type_of<M>(types); };
  if constexpr (detail::is_optional<M>::value) {
    if constexpr (detail::is_optional<typename M::value_type>::value) {
      f.presence = Presence::ThreeState;
      f.omit_none = true;
    } else {
      f.presence = Presence::Optional;
    }
    f.ops.is_none = [](const void* o) { return !(static_cast<const C*>(o)->*Member).has_value(); };
    f.ops.reset = [](void* o) { (static_cast<C*>(o)->*Member).reset(); };
  }
  return f;
}

// A field whose record's keys stand in the enclosing object.
template <auto Member> Field flatten(std::string_view key = {}) {
  using C = typename detail::member_traits<Member>::record;
  using M = typename detail::member_traits<Member>::value;
  static_assert(DescribedRecord<M>, "only described records can be flattened");
  Field f = field<Member>(key);
  f.flatten = true;
  f.ops.flattened = []() -> const RecordDesc& { return describe(Tag<M>{}); };
  f.ops.member = [](void* o) -> void* { return &(static_cast<C*>(o)->*Member); };
  return f;
}

template <class T>
RecordDesc record(std::string_view name, std::vector<Field> fields, std::string_view module = {},
                  std::source_location site = std::source_location::current()) {
  RecordDesc desc;
  desc.name = name;
  desc.fields = std::move(fields);
  desc.declaration = {module, site};
  finish_record(desc);
  return desc;
}

// A record without fields (a payload-less event), different from an empty field list.
template <class T>
RecordDesc unit_record(std::string_view name, std::string_view module = {},
                       std::source_location site = std::source_location::current()) {
  RecordDesc desc = record<T>(name, {}, module, site);
  desc.no_fields = true;
  return desc;
}

// The record of one variant of a union: its texts read "struct variant Union::Variant".
template <class T>
RecordDesc variant_record(std::string_view union_name, std::string_view variant_name,
                          std::string_view name, std::vector<Field> fields) {
  RecordDesc desc;
  desc.name = name;
  desc.fields = std::move(fields);
  finish_record(desc);
  std::string full = std::string(union_name) + "::" + std::string(variant_name);
  desc.expecting = "struct variant " + full;
  desc.array_expecting = struct_array_expecting("variant " + full, desc.fields.size());
  return desc;
}

template <class E> struct EnumEntry {
  E value;
  std::string_view name;
  std::string_view doc = {};
};

template <class E>
EnumDesc enumeration(std::string_view name, std::initializer_list<EnumEntry<E>> entries,
                     std::string_view module = {},
                     std::source_location site = std::source_location::current()) {
  EnumDesc desc;
  desc.name = name;
  desc.declaration = {module, site};
  for (const auto& e : entries) {
    desc.variants.push_back({static_cast<std::int64_t>(e.value), e.name, e.doc});
    desc.names.push_back(e.name);
  }
  return desc;
}

namespace detail {

template <class V, std::size_t... I> UnionOps union_ops(std::index_sequence<I...>) {
  UnionOps ops;
  ops.index = [](const void* v) { return static_cast<const V*>(v)->index(); };
  ops.get = [](const void* v, std::size_t i) -> const void* {
    const void* result = nullptr;
    ((i == I ? (result = &std::get<I>(*static_cast<const V*>(v)), 0) : 0), ...);
    return result;
  };
  ops.emplace = [](void* v, std::size_t i) -> void* {
    void* result = nullptr;
    ((i == I ? (result = &static_cast<V*>(v)->template emplace<I>(), 0) : 0), ...);
    return result;
  };
  return ops;
}

template <class A> UnionVariant union_variant() {
  UnionVariant v;
  if constexpr (DescribedRecord<A>) {
    v.record = []() -> const RecordDesc& { return describe(Tag<A>{}); };
  }
  v.read = [](Source& s, void* o) { return read_into(s, *static_cast<A*>(o)); };
  v.write = [](Sink& s, const void* o) { write_to(s, *static_cast<const A*>(o)); };
  v.type = [](TypeCollection& types, TypeExpr& out) { out = type_of<A>(types); };
  return v;
}

template <class V, std::size_t... I>
std::vector<UnionVariant> union_variants(std::index_sequence<I...>) {
  return {union_variant<std::variant_alternative_t<I, V>>()...};
}

} // namespace detail

// A union over std::variant<A, B, ...>; `names_and_docs` gives each alternative's tag value
// (its variant name for untagged unions) and documentation, in the variant's order. The
// alternatives of an internally tagged union are described records; an untagged union's
// alternatives may be any value form, tried in order.
template <class V>
UnionDesc union_of(std::string_view name, UnionRepr repr, std::string_view tag,
                   std::vector<std::pair<std::string_view, std::string_view>> names_and_docs,
                   std::string_view module = {},
                   std::source_location site = std::source_location::current()) {
  constexpr std::size_t n = std::variant_size_v<V>;
  UnionDesc desc;
  desc.name = name;
  desc.repr = repr;
  desc.tag = tag;
  desc.declaration = {module, site};
  desc.ops = detail::union_ops<V>(std::make_index_sequence<n>{});
  desc.variants = detail::union_variants<V>(std::make_index_sequence<n>{});
  for (std::size_t i = 0; i < n; ++i) {
    if (i < names_and_docs.size()) {
      desc.variants[i].name = names_and_docs[i].first;
      desc.variants[i].doc = names_and_docs[i].second;
    }
    desc.names.push_back(desc.variants[i].name);
  }
  return desc;
}

} // namespace base::codec
