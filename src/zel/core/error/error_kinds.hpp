// How the package manager's error families are built: each kind is a small struct with its
// debug name (`kName`), exactly its own fields and `message()`, and, where it has them,
// `causes()` and `debug_fields(DebugForm&)`. A family holds one kind in `kind` and derives
// from `KindedError`, which answers message, cause chain and debug form from the kind held.
#pragma once

#include "base/error/error_family.hpp"
#include "zel/core/error/error_chain.hpp"

#include <string>
#include <type_traits>

namespace zel::core {

template <typename Family> class KindedError {
public:
  std::string message() const { return self().kind.message(); }

  CauseChain causes() const {
    return self().kind.visit([](const auto& kind) -> CauseChain {
      if constexpr (requires { kind.causes(); })
        return kind.causes();
      else
        return {};
    });
  }

  // "Kind { field: value, ... }", or the kind's name alone when it has no fields to show.
  std::string debug() const {
    return self().kind.visit([](const auto& kind) {
      DebugForm form(std::remove_cvref_t<decltype(kind)>::kName);
      if constexpr (requires { kind.debug_fields(form); })
        kind.debug_fields(form);
      return form.str();
    });
  }

  template <typename K> bool is() const { return self().kind.template is<K>(); }
  template <typename K> const K* get_if() const { return self().kind.template get_if<K>(); }

private:
  const Family& self() const { return static_cast<const Family&>(*this); }
};

// The kind `Io` of several families: transparent over a failed file operation, whose message
// names the operation and whose cause is the system's error.
struct TransparentIo {
  static constexpr std::string_view kName = "Io";
  base::fs::IoOp io;
  std::string message() const { return io.message(); }
  CauseChain causes() const { return chain_of(io.source); }
  void debug_fields(DebugForm& form) const { form.nested("0", debug_of(io)); }
};

} // namespace zel::core
