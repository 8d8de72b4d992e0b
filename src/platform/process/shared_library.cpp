#include "platform/process/shared_library.hpp"

#include <dlfcn.h>

namespace platform {

std::expected<SharedLibrary, std::string> SharedLibrary::open(const std::filesystem::path& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* message = ::dlerror();
    return std::unexpected(std::string(message != nullptr ? message : "cannot load the library"));
  }
  return SharedLibrary(handle);
}

std::expected<void*, std::string> SharedLibrary::symbol(const char* name) const {
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (address == nullptr) {
    const char* message = ::dlerror();
    return std::unexpected(std::string(message != nullptr ? message : "symbol not found"));
  }
  return address;
}

} // namespace platform
