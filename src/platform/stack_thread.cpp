#include "platform/stack_thread.hpp"

#include "platform/thread_name.hpp"

#include <pthread.h>

#include <string>

namespace platform {
namespace {

struct Start {
  std::string_view name;
  std::function<void()>* body;
};

void* trampoline(void* arg) {
  const auto* start = static_cast<Start*>(arg);
  // Named from inside, so that the name is in place before the body runs.
  set_current_thread_name(start->name);
  (*start->body)();
  return nullptr;
}

} // namespace

std::expected<void, std::error_code> run_on_stack(std::size_t stack_bytes, std::string_view name,
                                                  std::function<void()> body) {
  Start start{name, &body};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  if (rc == 0)
    rc = pthread_create(&thread, &attr, trampoline, &start);
  pthread_attr_destroy(&attr);
  if (rc != 0)
    return std::unexpected(std::error_code(rc, std::system_category()));
  pthread_join(thread, nullptr);
  return {};
}

} // namespace platform
