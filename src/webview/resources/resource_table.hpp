// Native objects that pages hold by number (images, menus, tray icons, a pending update):
// added once, looked up by id and type, and released by "plugin:resources|close".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace webview {

using ResourceId = std::uint32_t;

class Resource {
public:
  virtual ~Resource() = default;
  // Called when a page releases the resource or the application ends.
  virtual void close() {}
};

class ResourceTable {
public:
  ResourceId add(std::shared_ptr<Resource> resource);

  // The resource when the id holds one of type T.
  template <typename T> std::shared_ptr<T> get(ResourceId id) const {
    return std::dynamic_pointer_cast<T>(find(id));
  }

  // Releases the resource; false when the id holds none.
  bool close(ResourceId id);
  // Releases every resource (the application is ending).
  void close_all();

private:
  std::shared_ptr<Resource> find(ResourceId id) const;

  mutable std::mutex mutex_;
  ResourceId next_ = 1;
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
};

// "resource id {id} is invalid": the failure of a call naming a released or wrong resource.
std::string invalid_resource_message(ResourceId id);

struct InvalidResource {
  ResourceId id = 0;
  std::string message() const { return invalid_resource_message(id); }
};

} // namespace webview
