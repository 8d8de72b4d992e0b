// The installer download of houdini_bench in a program of its own: a plain GET streamed to a
// file with MD5 on the way, as an installer download makes it. It is built of the download's
// own files and the libraries they call, so that its peak memory is the download's: a program
// loaded with the whole application (its web view, image and toolkit libraries, some two
// hundred of them) holds about 52 MB before the first byte arrives.
//   houdini_download_child URL TARGET   prints the peak resident memory in KiB, then the peak
//                                       before the download began
#include "desktop/houdini/stream_download.hpp"

#include <atomic>
#include <cstdio>
#include <sys/resource.h>

namespace {

long peak_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: houdini_download_child URL TARGET\n");
    return 2;
  }
  const long before = peak_kib();
  std::atomic<bool> cancel{false};
  const desktop::houdini::StreamTexts texts{
      "request failed: ", "status ", "create: ", "stream: ", "write: ", "flush: ", "cancelled"};
  desktop::houdini::StreamOptions options;
  options.md5 = true;
  auto done = desktop::houdini::stream_to_file(argv[1], argv[2], cancel, texts, options);
  if (!done) {
    std::fprintf(stderr, "%s\n", done.error().message.c_str());
    return 1;
  }
  std::printf("%ld %ld\n", peak_kib(), before);
  return 0;
}
