// Feeds stdin to the lock file reader. A refused text must say why: a failure without a
// cause aborts, as does any crash, hang or sanitizer report.
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "zel/core/store/lock_file.hpp"

int main() {
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  auto lock = zel::core::parse_project_lock(text, "zel.lock");
  if (!lock) {
    const auto cause = lock.error().cause();
    if (!cause || cause->empty() || cause->front() == '\n')
      std::abort();
  }
  return 0;
}
