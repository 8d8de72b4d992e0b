// Runs the GTK host's main loop with one task, posted as the application posts its own main-loop
// work, that leaks a block; then ends normally, so that LeakSanitizer reports at the exit.
#include "webview/host/gtk/gtk_host.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// The test looks for this size and this function in the report.
constexpr std::size_t kPlantedBytes = 4321;

// Kept out of line so that the report's stack names it.
[[gnu::noinline]] void leak_a_block_in_a_main_loop_task() {
  // A volatile store keeps the compiler from dropping the allocation; the pointer is then lost.
  static void* volatile escaped;
  escaped = std::malloc(kPlantedBytes);
  escaped = nullptr;
}

} // namespace

int main() {
  auto host = webview::make_gtk_host();
  if (!host) {
    std::fprintf(stderr, "%s\n", host.error().message().c_str());
    return 2;
  }
  webview::Host& loop = **host;
  loop.run_on_main([&loop] {
    leak_a_block_in_a_main_loop_task();
    loop.exit(0);
  });
  return loop.run();
}
