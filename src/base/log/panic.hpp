// Panics: a programming error ends the process with exit code 101 after the installed panic
// hook has reported it. Uncaught exceptions on any thread take the same road.
#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace base {

struct PanicInfo {
  // Source file and line of the panic; "<unknown>" and 0 for an uncaught exception.
  std::string_view file;
  unsigned line = 0;
  // The panic message; none when the payload is not text.
  std::optional<std::string_view> payload;
};

using PanicHook = std::function<void(const PanicInfo&)>;

// "{file}:{line}".
std::string panic_location(const PanicInfo& info);

// The hook installed now. Until replaced it is the default one, which writes
// "PANIC at {location}: {payload}" to standard error.
PanicHook current_panic_hook();
void set_panic_hook(PanicHook hook);

// A hook that logs "\tPANIC at {location}: {payload}" as an error under `target` (when a
// logger is installed), flushes the log, then calls `previous`.
PanicHook make_logging_panic_hook(std::string target, PanicHook previous);

// Runs the panic hook and ends the process with exit code 101.
[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());

// While alive, a panic on the constructing thread runs `epilogue` after the panic hook and
// before the process ends with exit code 101: the owner of a thread says there what that
// thread was doing. Scopes nest; the innermost one runs.
class ScopedPanicEpilogue {
public:
  explicit ScopedPanicEpilogue(std::function<void()> epilogue);
  ~ScopedPanicEpilogue();
  ScopedPanicEpilogue(const ScopedPanicEpilogue&) = delete;
  ScopedPanicEpilogue& operator=(const ScopedPanicEpilogue&) = delete;

private:
  std::function<void()> epilogue_;
  const std::function<void()>* outer_;
};

// Routes std::terminate (an exception escaping any thread, or a direct call) through the panic
// hook: the exception's what() text or the string thrown is the payload, anything else
// "<non-string panic payload>".
void install_terminate_handler();

} // namespace base
