// The one way our code calls into the image library.
#pragma once

#include "platform/library_threads.hpp"

#include <utility>

namespace desktop::projects::images {

// Runs `call`, which calls the image library. The worker threads the library starts beneath it
// are marked as the library's own (platform::LibraryThreadsScope), so that the race checker
// holds back what the library does among them. Keep what runs inside to the library's calls:
// what we do with our own data stays outside.
template <typename Call> decltype(auto) in_image_library(Call&& call) {
  // Held for its lifetime alone; without the race checker it is empty.
  [[maybe_unused]] const platform::LibraryThreadsScope library_threads;
  return std::forward<Call>(call)();
}

} // namespace desktop::projects::images
