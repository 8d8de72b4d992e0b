// What the package manager's error families share: the cause chain as texts, a boxed error
// of any family, the debug form builder and the display of HTTP statuses.
#pragma once

#include "base/fs/io_op.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

// The messages of the errors below one error, nearest first.
using CauseChain = std::vector<std::string>;

// Any error, kept as its message and its own cause chain (the "any boxed error" payloads).
struct BoxedError {
  std::string message{};
  CauseChain causes;

  template <typename E> static BoxedError from(const E& error) {
    return {error.message(), error.causes()};
  }
};

// An I/O error heading a chain: its text and nothing below it.
inline CauseChain chain_of(const base::fs::IoError& error) {
  return {error.message()};
}
// A library error (HTTP, zip, JSON, TOML, ignore rules, task join) kept as its text.
inline CauseChain chain_of_text(const std::string& text) {
  return {text};
}
inline CauseChain chain_of(const BoxedError& error) {
  CauseChain chain{error.message};
  chain.insert(chain.end(), error.causes.begin(), error.causes.end());
  return chain;
}
// An error value as the first link, followed by its own causes.
template <typename E> CauseChain chain_of(const E& error) {
  CauseChain chain{error.message()};
  CauseChain rest = error.causes();
  chain.insert(chain.end(), rest.begin(), rest.end());
  return chain;
}

// The message followed by each of its causes, ": " between them: what a user reads of an error
// whose cause says why (an unreadable lock file, an unreachable host). A cause that the text
// already ends with (a transparent wrapper repeating it) adds nothing.
std::string text_with_causes(std::string message, const CauseChain& causes);
template <typename E> std::string text_with_causes(const E& error) {
  if constexpr (requires { error.causes(); }) {
    return text_with_causes(error.message(), error.causes());
  } else if constexpr (requires { error.cause(); }) {
    auto cause = error.cause();
    return cause ? text_with_causes(error.message(), CauseChain{std::move(*cause)})
                 : error.message();
  } else {
    return error.message();
  }
}

// "404 Not Found"; a code without a standard phrase gives "599 <unknown status code>".
std::string http_status_text(std::uint16_t status);

// Builds "Variant { field: value, ... }".
class DebugForm {
public:
  explicit DebugForm(std::string_view variant) : text_(variant) {}
  DebugForm& field(std::string_view name, std::string_view value);
  DebugForm& field(std::string_view name, const std::string& value) {
    return field(name, std::string_view(value));
  }
  DebugForm& field(std::string_view name, const char* value) {
    return field(name, std::string_view(value));
  }
  DebugForm& field(std::string_view name, const std::filesystem::path& value) {
    return field(name, std::string_view(value.string()));
  }
  DebugForm& number(std::string_view name, long long value);
  // A nested error shown by its own debug form.
  DebugForm& nested(std::string_view name, std::string_view debug);
  std::string str() const { return fields_ == 0 ? text_ : text_ + " }"; }

private:
  void open(std::string_view name);
  std::string text_{};
  int fields_ = 0;
};

std::string debug_of(const base::fs::IoOp& io);
std::string debug_of(const base::fs::IoError& io);

} // namespace zel::core
