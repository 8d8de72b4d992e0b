#include "webview/app/stack_thread.hpp"

#include <cstring>
#include <pthread.h>

namespace webview {
namespace {

void* trampoline(void* arg) {
  (*static_cast<std::function<void()>*>(arg))();
  return nullptr;
}

} // namespace

std::expected<void, std::string> run_on_stack(std::size_t stack_bytes, std::string_view name,
                                              std::function<void()> body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  if (rc == 0)
    rc = pthread_create(&thread, &attr, trampoline, &body);
  pthread_attr_destroy(&attr);
  if (rc != 0)
    return std::unexpected(std::string(std::strerror(rc)));
  // Linux limits thread names to 15 bytes.
  pthread_setname_np(thread, std::string(name.substr(0, 15)).c_str());
  pthread_join(thread, nullptr);
  return {};
}

} // namespace webview
