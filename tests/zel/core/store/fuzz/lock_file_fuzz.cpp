// Feeds each input to the lock file reader. A refused text must say why: a failure without a
// cause aborts, as does any crash, hang or sanitizer report.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zel/core/store/lock_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto lock = zel::core::parse_project_lock(text, "zel.lock");
  if (!lock) {
    const auto cause = lock.error().cause();
    if (!cause || cause->empty() || cause->front() == '\n')
      std::abort();
  }
  return 0;
}
