// Feeds each input to the tar.gz reader and walks every entry with its data: any crash, hang or
// sanitizer report is a finding. An input that is not gzip is the tar, compressed here.
#include "base/archive/fuzz/gzip_input.hpp"
#include "base/archive/tar_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  std::vector<std::uint8_t> compressed;
  if (!fuzz::is_gzip(input)) {
    compressed = fuzz::gzip_fast(input);
    input = compressed;
  }
  auto reader = base::archive::TarGzReader::open_memory(input);
  if (!reader)
    return 0;
  // Decoding stops after 16 MiB, so that a small bomb does not pass for a hang.
  std::uint64_t budget = 16ull << 20;
  while (budget > 0) {
    auto entry = reader->next();
    if (!entry || !*entry)
      break;
    (void)base::archive::tar_type_name((*entry)->type);
    while (budget > 0) {
      auto piece = reader->read_data(64 * 1024);
      if (!piece || piece->empty())
        break;
      budget -= std::min<std::uint64_t>(budget, piece->size());
    }
  }
  return 0;
}
