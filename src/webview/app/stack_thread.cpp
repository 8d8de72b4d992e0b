#include "webview/app/stack_thread.hpp"

#include "platform/os_error.hpp"

#include <pthread.h>

namespace webview {
namespace {

struct Start {
  std::string name;
  std::function<void()>* body;
};

void* trampoline(void* arg) {
  const auto* start = static_cast<Start*>(arg);
  // Named from inside, so that the name is in place before the body runs.
  pthread_setname_np(pthread_self(), start->name.c_str());
  (*start->body)();
  return nullptr;
}

} // namespace

std::expected<void, std::string> run_on_stack(std::size_t stack_bytes, std::string_view name,
                                              std::function<void()> body) {
  // Linux limits thread names to 15 bytes.
  Start start{std::string(name.substr(0, 15)), &body};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  if (rc == 0)
    rc = pthread_create(&thread, &attr, trampoline, &start);
  pthread_attr_destroy(&attr);
  if (rc != 0)
    return std::unexpected(platform::os_error_text(rc));
  pthread_join(thread, nullptr);
  return {};
}

} // namespace webview
