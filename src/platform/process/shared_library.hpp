// Loading a shared library at run time and finding a function in it. A loaded library stays
// for the life of the process.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace platform {

class SharedLibrary {
public:
  // The loader's message on failure.
  static std::expected<SharedLibrary, std::string> open(const std::filesystem::path& path);

  // The address of the exported symbol, or the loader's message.
  std::expected<void*, std::string> symbol(const char* name) const;

private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

} // namespace platform
