// Extracts stdin as a package archive (zip or tar.gz) into a fresh temporary folder and
// aborts when anything appears beside that folder: a crash, a hang, a sanitizer report or
// an abort is a finding. The input's text also goes through the path rules directly.
#include "zel/core/fetch/archive_root.hpp"
#include "zel/core/fetch/extract.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

int main() {
  std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  (void)zel::core::zip_safe_name(bytes);
  (void)zel::core::check_path_traversal(bytes);
  (void)zel::core::relative_parts(bytes);

  char pattern[] = "/tmp/extract_fuzz.XXXXXX";
  if (::mkdtemp(pattern) == nullptr)
    return 0;
  fs::path root = pattern;
  fs::path archive = root / "archive";
  fs::path destination = root / "out" / "pkg";
  std::ofstream(archive, std::ios::binary) << bytes;
  (void)zel::core::extract_archive(archive, destination);

  // Only the archive and the destination's parent may exist beside each other.
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.path() != archive && entry.path() != root / "out")
      std::abort();
  if (fs::exists(root / "out"))
    for (const auto& entry : fs::directory_iterator(root / "out"))
      if (entry.path() != destination)
        std::abort();
  fs::remove_all(root);
  return 0;
}
