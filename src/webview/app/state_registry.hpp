// Managed state: one object per type for the life of the application, found by its type and
// lent by reference to every command. Managing a type twice is a programming error.
#pragma once

#include <memory>
#include <shared_mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace webview {

class StateRegistry {
public:
  template <typename T> void manage(std::shared_ptr<T> value) {
    if (!insert(typeid(T), std::move(value)))
      duplicate(typeid(T));
  }

  template <typename T> T* try_get() const { return static_cast<T*>(find(typeid(T))); }

  template <typename T> T& get() const {
    if (T* value = try_get<T>())
      return *value;
    missing(typeid(T));
  }

private:
  bool insert(std::type_index type, std::shared_ptr<void> value);
  void* find(std::type_index type) const;
  [[noreturn]] static void duplicate(const std::type_info& type);
  [[noreturn]] static void missing(const std::type_info& type);

  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

// A readable name of a type ("desktop::SessionRegistry").
std::string type_name(const std::type_info& type);

} // namespace webview
