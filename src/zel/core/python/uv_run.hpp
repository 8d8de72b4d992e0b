// Running one uv command: the package manager's own uv (installed on first use), with the
// isolation variables, its output captured.
#pragma once

#include "platform/process/process.hpp"
#include "zel/core/error/python_error.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

struct UvOutput {
  platform::ExitStatus status;
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// `args` is the command line without the program's name ("python", "install", "3.11").
// Only exit code 0 succeeds; any other end is `UvCommand` with "UV command `uv {args}`
// failed" and uv's standard error. A uv that cannot be started or waited for is `Io` "run".
std::expected<UvOutput, PythonError> run_uv(const std::vector<std::string>& args);

// A `UvCommand` error with `context` in place of its own (its standard error kept); any
// other error unchanged.
PythonError with_uv_context(PythonError error, std::string_view context);

// `python_error_context`: the outcome, a `UvCommand` failure given `context`.
template <class T>
std::expected<T, PythonError> python_error_context(std::expected<T, PythonError> outcome,
                                                   std::string_view context) {
  if (!outcome)
    return std::unexpected(with_uv_context(std::move(outcome.error()), context));
  return outcome;
}

} // namespace zel::core
