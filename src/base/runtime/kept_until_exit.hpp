// Memory left on purpose until the process ends (the state of work a bounded shutdown left
// running) is told to the leak check, so that its reports are only what nothing meant to keep.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define BF_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define BF_LEAK_CHECKED 1
#endif
#endif

#ifdef BF_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace base::runtime {

// `block`, the start of a heap allocation, and what it points to count as in use until the end.
inline void kept_until_exit(const void* block) {
#ifdef BF_LEAK_CHECKED
  __lsan_ignore_object(block);
#else
  (void)block;
#endif
}

} // namespace base::runtime
