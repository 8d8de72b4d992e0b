// Feeds stdin to the tar.gz reader and walks every entry with its data: any crash, hang or
// sanitizer report is a finding.
#include "base/archive/tar_reader.hpp"

#include <iostream>
#include <iterator>

int main() {
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(std::cin),
                                  std::istreambuf_iterator<char>()};
  auto reader = base::archive::TarGzReader::open_memory(bytes);
  if (!reader)
    return 0;
  std::uint64_t budget = 64ull << 20;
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
