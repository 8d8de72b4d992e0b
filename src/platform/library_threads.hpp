// Threads a library starts on its own, told apart for the race checker.
#pragma once

namespace platform {

// While one lives on a thread, each thread that thread starts, in practice the worker threads a
// library starts beneath our call, runs from a frame of its own, `library_thread_main`. Such a
// library hands its buffers between its threads under locks and atomics the race checker cannot
// see; the checker's suppressions name that frame, so that what the library does among its own
// threads is held back while every stack of our own threads stays checked. Only the
// ThreadSanitizer build marks threads; elsewhere the scope is nothing.
class LibraryThreadsScope {
public:
#if defined(__SANITIZE_THREAD__)
  LibraryThreadsScope();
  ~LibraryThreadsScope();
#else
  LibraryThreadsScope() = default;
#endif
  LibraryThreadsScope(const LibraryThreadsScope&) = delete;
  LibraryThreadsScope& operator=(const LibraryThreadsScope&) = delete;
};

} // namespace platform
