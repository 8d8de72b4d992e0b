#include "desktop/shell/context_thread.hpp"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "base/log/panic.hpp"
#include "platform/stack_thread.hpp"

namespace desktop::shell {

webview::Context create_context_on_own_thread(const std::function<webview::Context()>& build) {
  std::optional<webview::Context> context;
  const auto started = platform::run_on_stack(kContextStackBytes, "bf-gen-context", [&] {
    base::ScopedPanicEpilogue epilogue([] {
      std::fwrite(kContextPanicLine.data(), 1, kContextPanicLine.size(), stderr);
      std::fputc('\n', stderr);
    });
    try {
      context = build();
    } catch (...) {
      // Ended here, on this thread, so that the terminate handler reports the exception as a
      // panic of the context thread.
      std::terminate();
    }
  });
  if (!started)
    base::panic("unable to create thread with 8MiB stack");
  return std::move(*context);
}

} // namespace desktop::shell
