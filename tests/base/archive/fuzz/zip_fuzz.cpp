// Feeds each input to the zip reader as an in-memory archive and decodes every entry: any
// crash, hang or sanitizer report is a finding. Decoding stops after 16 MiB so that a small
// bomb does not pass for a hang.
#include "base/archive/zip_reader.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  auto zip = base::archive::ZipArchive::open(base::archive::memory_source(bytes));
  if (!zip)
    return 0;
  std::uint64_t budget = 16ull << 20;
  static std::uint8_t buffer[64 * 1024];
  for (std::size_t i = 0; i < zip->size() && budget > 0; ++i) {
    (void)zip->entry(i).is_symlink();
    auto reader = zip->open_entry(i);
    if (!reader)
      continue;
    while (budget > 0) {
      auto n = reader->read(buffer, sizeof buffer);
      if (!n || *n == 0)
        break;
      budget -= std::min<std::uint64_t>(budget, *n);
    }
  }
  return 0;
}
