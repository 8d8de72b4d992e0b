// An error of several kinds: each kind is a small struct with exactly its own fields and a
// `message()`, and the family holds one of them. A field of another kind does not compile, and
// a new kind is one more struct in the family's list.
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace base {

template <typename... Kinds> class ErrorFamily {
public:
  using Variant = std::variant<Kinds...>;

  template <typename K>
  requires(std::same_as<std::remove_cvref_t<K>, Kinds> || ...) ErrorFamily(K&& kind)
      : kind_(std::forward<K>(kind)) {}

  // The display text of the kind held.
  std::string message() const {
    return std::visit([](const auto& kind) { return std::string(kind.message()); }, kind_);
  }

  template <typename K> bool is() const { return std::holds_alternative<K>(kind_); }
  // The kind held when it is `K`, otherwise null.
  template <typename K> const K* get_if() const { return std::get_if<K>(&kind_); }
  const Variant& kind() const { return kind_; }

  template <typename F> decltype(auto) visit(F&& f) const {
    return std::visit(std::forward<F>(f), kind_);
  }

  friend bool operator==(const ErrorFamily& a,
                         const ErrorFamily& b) requires(std::equality_comparable<Kinds>&&...) {
    return a.kind_ == b.kind_;
  }

private:
  Variant kind_;
};

} // namespace base
