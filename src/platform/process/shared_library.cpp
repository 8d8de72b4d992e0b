#include "platform/process/shared_library.hpp"

#include <dlfcn.h>

namespace platform {
namespace {

std::string loader_message(const char* fallback) {
  const char* message = ::dlerror();
  return message != nullptr ? message : fallback;
}

} // namespace

std::string LoaderError::message() const {
  return "cannot load " + what + ": " + detail;
}

std::expected<SharedLibrary, LoaderError> SharedLibrary::open(const std::filesystem::path& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr)
    return std::unexpected(LoaderError{path.string(), loader_message("the library is unusable")});
  return SharedLibrary(handle);
}

std::expected<void*, LoaderError> SharedLibrary::symbol(const char* name) const {
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (address == nullptr)
    return std::unexpected(LoaderError{name, loader_message("the symbol is not exported")});
  return address;
}

} // namespace platform
