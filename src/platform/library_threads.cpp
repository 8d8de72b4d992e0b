#include "platform/library_threads.hpp"

#if defined(__SANITIZE_THREAD__)

#include <dlfcn.h>
#include <pthread.h>

namespace platform {
namespace {

thread_local int scopes_on_this_thread = 0;

struct ThreadStart {
  void* (*routine)(void*);
  void* arg;
};

[[gnu::noinline]] void* run_thread_start(ThreadStart start) {
  return start.routine(start.arg);
}

// The bottom frame of every thread started beneath a LibraryThreadsScope: the race checker's
// suppressions name it. The checker's stacks are the places calls return to, so this frame
// shows only through a call of ours made from it, run_thread_start's.
[[gnu::noinline]] void* library_thread_main(void* raw) {
  const ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  return run_thread_start(start);
}

} // namespace

LibraryThreadsScope::LibraryThreadsScope() {
  ++scopes_on_this_thread;
}

LibraryThreadsScope::~LibraryThreadsScope() {
  --scopes_on_this_thread;
}

} // namespace platform

// Every thread the program starts comes through here, the libraries' included (this definition
// in the program comes before the C library's and the race checker's own). Outside a scope it
// only passes the call on.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*routine)(void*), void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (platform::scopes_on_this_thread == 0)
    return next(thread, attributes, routine, arg);
  auto* start = new platform::ThreadStart{routine, arg};
  const int result = next(thread, attributes, &platform::library_thread_main, start);
  if (result != 0)
    delete start;
  return result;
}

#endif
