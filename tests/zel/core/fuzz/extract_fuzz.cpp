// Extracts each input as a package archive (zip or tar.gz) into a folder of its own and aborts
// when anything appears beside that folder: a crash, a hang, a sanitizer report or an abort is
// a finding. The input's text also goes through the path rules directly. An input that is
// neither zip nor gzip is taken as a tar and compressed first.
#include "base/archive/fuzz/gzip_input.hpp"
#include "zel/core/fetch/archive_root.hpp"
#include "zel/core/fetch/extract.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// One folder for the whole run, in memory when the system offers it: the fuzzer extracts
// thousands of archives a second.
const fs::path& work_root() {
  static const fs::path root = [] {
    std::string pattern =
        (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
        "extract_fuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    return fs::path(pattern);
  }();
  return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)zel::core::zip_safe_name(bytes);
  (void)zel::core::check_path_traversal(bytes);
  (void)zel::core::relative_parts(bytes);

  const fs::path& root = work_root();
  const fs::path archive = root / "archive";
  const fs::path destination = root / "out" / "pkg";
  const bool zip = bytes.starts_with("PK\x03\x04");
  if (zip || fuzz::is_gzip(std::span(data, size))) {
    std::ofstream(archive, std::ios::binary) << bytes;
  } else {
    auto compressed = fuzz::gzip_fast(std::span(data, size));
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(compressed.data()),
               static_cast<std::streamsize>(compressed.size()));
  }
  (void)zel::core::extract_archive(archive, destination);

  // Only the archive and the destination's parent may exist beside each other.
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.path() != archive && entry.path() != root / "out")
      std::abort();
  if (fs::exists(root / "out"))
    for (const auto& entry : fs::directory_iterator(root / "out"))
      if (entry.path() != destination)
        std::abort();
  std::error_code ignored;
  fs::remove_all(root / "out", ignored);
  fs::remove(archive, ignored);
  return 0;
}
