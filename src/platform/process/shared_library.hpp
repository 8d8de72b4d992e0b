// Loading a shared library at run time and finding a function in it. A loaded library stays
// for the life of the process.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace platform {

// The loader refused a library or a symbol; `detail` is the loader's own message.
struct LoaderError {
  std::string what; // the library's path or the symbol's name
  std::string detail;
  std::string message() const;
};

class SharedLibrary {
public:
  static std::expected<SharedLibrary, LoaderError> open(const std::filesystem::path& path);

  // The address of the exported symbol.
  std::expected<void*, LoaderError> symbol(const char* name) const;

private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

} // namespace platform
