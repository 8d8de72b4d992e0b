// Extracts each input as a package archive (zip or tar.gz) into a folder of its own and aborts
// when anything appears beside that folder: a crash, a hang, a sanitizer report or an abort is
// a finding. The input's text also goes through the path rules directly. An input that is
// neither zip nor gzip is taken as a tar and compressed first.
//
// The fuzzer calls this thousands of times a second, so a run touches the disk only for what
// the archive writes: the archive is extracted from memory, and the folders stay, emptied after
// each run.
#include "base/archive/fuzz/gzip_input.hpp"
#include "zel/core/fetch/archive_root.hpp"
#include "zel/core/fetch/extract.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The names in one folder, read straight from the kernel into a buffer kept across runs
// (a directory stream allocates 32 KiB on every opening). The folder must stay in place.
class FolderNames {
public:
  explicit FolderNames(const fs::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0)
      std::abort();
  }

  template <class Visit> void each(Visit visit) {
    struct stat info {};
    // A folder removed while open reads as empty: that would hide what was written.
    if (::fstat(fd_, &info) != 0 || info.st_nlink == 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
      std::abort();
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd_, buffer_, sizeof buffer_);
      if (n < 0)
        std::abort();
      if (n == 0)
        return;
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer_ + at);
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
          visit(name);
        at += entry->d_reclen;
      }
    }
  }

private:
  int fd_;
  alignas(dirent64) char buffer_[16 * 1024];
};

// A fresh folder, in memory when the system offers it, holding `out/pkg`.
fs::path make_root() {
  std::string pattern =
      (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
      "extract_fuzz.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    std::abort();
  fs::create_directories(fs::path(pattern) / "out" / "pkg");
  return pattern;
}

// What every run shares; made once and kept until the process ends.
struct Workspace {
  fs::path root = make_root();
  fs::path parent = root / "out";        // the only thing in `root`
  fs::path destination = parent / "pkg"; // the only thing in `parent`
  FolderNames root_names{root};
  FolderNames parent_names{parent};
  FolderNames destination_names{destination};
};

Workspace& workspace() {
  static Workspace* instance = new Workspace;
  return *instance;
}

} // namespace

// Every run allocates the archive readers' buffers afresh (libarchive's among them).
// AddressSanitizer fills the first 4 KiB of each allocation and holds 256 MiB of freed memory back,
// so each run faults in fresh pages; that took a third of the time. Freed memory still waits 8 MiB
// (dozens of runs) before reuse, so a use after free within a run is caught as before. ASAN_OPTIONS
// given on the command line take precedence.
extern "C" const char* __asan_default_options() {
  return "max_malloc_fill_size=0:quarantine_size_mb=8";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)zel::core::zip_safe_name(text);
  (void)zel::core::check_path_traversal(text);
  (void)zel::core::relative_parts(text);

  Workspace& w = workspace();
  const std::span input(data, size);
  std::vector<std::uint8_t> compressed;
  if (!text.starts_with("PK\x03\x04") && !fuzz::is_gzip(input))
    compressed = fuzz::gzip_fast(input);
  (void)zel::core::extract_archive_bytes(compressed.empty() ? input : std::span(compressed),
                                         w.destination);

  // Nothing may appear beside the destination or its parent.
  w.root_names.each([](std::string_view name) {
    if (name != "out")
      std::abort();
  });
  w.parent_names.each([](std::string_view name) {
    if (name != "pkg")
      std::abort();
  });
  // Made and freed within the run: libFuzzer takes a run that allocates more than it frees
  // for a leak, and checks it again.
  std::vector<std::string> written;
  w.destination_names.each([&](std::string_view name) { written.emplace_back(name); });
  std::error_code ignored;
  for (const std::string& name : written)
    fs::remove_all(w.destination / name, ignored);
  return 0;
}
