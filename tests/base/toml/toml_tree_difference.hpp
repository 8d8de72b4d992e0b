// Where two of the parser's trees differ: node types, values (and their notation flags), keys
// and their order, array items and their order, and the inline mark of tables. Positions are
// not compared. Shared by the fast reader's tests and its differential fuzz target.
#pragma once

#include "base/toml/tomlpp.hpp"

#include <sstream>
#include <string>

namespace base::toml::testing {

// Empty when `a` and `b` are the same document; else the path to the first difference.
inline std::string toml_tree_difference(const ::toml::node& a, const ::toml::node& b,
                                        const std::string& path = "") {
  if (a.type() != b.type()) {
    std::ostringstream out;
    out << path << ": " << a.type() << " against " << b.type();
    return out.str();
  }
  if (auto* ta = a.as_table()) {
    const ::toml::table& tb = *b.as_table();
    if (ta->is_inline() != tb.is_inline())
      return path + ": inline mark differs";
    if (ta->size() != tb.size())
      return path + ": " + std::to_string(ta->size()) + " against " + std::to_string(tb.size()) +
             " entries";
    auto ib = tb.begin();
    for (auto ia = ta->begin(); ia != ta->end(); ++ia, ++ib) {
      if (ia->first.str() != ib->first.str())
        return path + ": key '" + std::string(ia->first.str()) + "' against '" +
               std::string(ib->first.str()) + "'";
      if (auto d = toml_tree_difference(ia->second, ib->second,
                                        path + "." + std::string(ia->first.str()));
          !d.empty())
        return d;
    }
    return {};
  }
  if (auto* aa = a.as_array()) {
    const ::toml::array& ab = *b.as_array();
    if (aa->size() != ab.size())
      return path + ": " + std::to_string(aa->size()) + " against " + std::to_string(ab.size()) +
             " items";
    for (std::size_t i = 0; i < aa->size(); ++i) {
      if (auto d =
              toml_tree_difference(*aa->get(i), *ab.get(i), path + "[" + std::to_string(i) + "]");
          !d.empty())
        return d;
    }
    return {};
  }
  bool same = false;
  ::toml::value_flags flags_a{}, flags_b{};
  a.visit([&](auto&& va) {
    using V = std::remove_cvref_t<decltype(va)>;
    if constexpr (::toml::is_value<V>) {
      const V& vb = *b.as<typename V::value_type>();
      same = va.get() == vb.get();
      flags_a = va.flags();
      flags_b = vb.flags();
    }
  });
  if (!same)
    return path + ": values differ";
  if (flags_a != flags_b)
    return path + ": notation flags differ";
  return {};
}

} // namespace base::toml::testing
