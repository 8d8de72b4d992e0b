// Binding texts without copying them, for writers of many rows: each text must stay as it is
// until the statement has run. Other values bind as Statement::bind does.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

#include "desktop/db/sqlite/sqlite.hpp"

namespace desktop::db::sqlite {

Result<void> bind_unowned_text(Statement& stmt, int index, std::string_view text);

namespace detail {
template <typename T> struct is_optional : std::false_type {};
template <typename T> struct is_optional<std::optional<T>> : std::true_type {};
} // namespace detail

template <typename T> Result<void> bind_unowned(Statement& stmt, int index, const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return bind_unowned_text(stmt, index, value);
  } else if constexpr (detail::is_optional<T>::value) {
    if (!value)
      return stmt.bind(index, nullptr);
    return bind_unowned(stmt, index, *value);
  } else {
    return stmt.bind(index, value);
  }
}

// Statement::bind_all with every text bound without a copy.
template <typename... Args> Result<void> bind_all_unowned(Statement& stmt, const Args&... args) {
  int index = 0;
  Result<void> result;
  ((result = result ? bind_unowned(stmt, ++index, args) : result), ...);
  return result;
}

} // namespace desktop::db::sqlite
