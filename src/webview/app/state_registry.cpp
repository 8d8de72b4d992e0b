#include "webview/app/state_registry.hpp"

#include "base/log/panic.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <mutex>

namespace webview {

std::string type_name(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && demangled != nullptr ? demangled : type.name();
  std::free(demangled);
  return out;
}

bool StateRegistry::insert(std::type_index type, std::shared_ptr<void> value) {
  std::unique_lock lock(mutex_);
  return values_.emplace(type, std::move(value)).second;
}

void* StateRegistry::find(std::type_index type) const {
  std::shared_lock lock(mutex_);
  const auto it = values_.find(type);
  return it == values_.end() ? nullptr : it->second.get();
}

void StateRegistry::duplicate(const std::type_info& type) {
  base::panic("state for type '" + type_name(type) + "' is already being managed");
}

void StateRegistry::missing(const std::type_info& type) {
  base::panic("state for type '" + type_name(type) + "' is not managed");
}

} // namespace webview
