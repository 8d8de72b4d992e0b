#include "platform/freed_memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keep_freed_memory() {
#if defined(__GLIBC__)
  // Blocks up to this size come from the heap, whose pages are used again once freed.
  constexpr int kMapAbove = 4 << 20;
  // Freed memory at a heap's top goes back to the system only past this much.
  constexpr int kTrimAbove = 128 << 20;
  mallopt(M_MMAP_THRESHOLD, kMapAbove);
  mallopt(M_TRIM_THRESHOLD, kTrimAbove);
#endif
}

} // namespace platform
