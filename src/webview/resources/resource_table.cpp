#include "webview/resources/resource_table.hpp"

#include <vector>

namespace webview {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const ResourceId id = next_++;
  resources_.emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<Resource> ResourceTable::find(ResourceId id) const {
  std::lock_guard lock(mutex_);
  const auto it = resources_.find(id);
  return it == resources_.end() ? nullptr : it->second;
}

bool ResourceTable::close(ResourceId id) {
  std::shared_ptr<Resource> resource;
  {
    std::lock_guard lock(mutex_);
    const auto it = resources_.find(id);
    if (it == resources_.end())
      return false;
    resource = std::move(it->second);
    resources_.erase(it);
  }
  resource->close();
  return true;
}

void ResourceTable::close_all() {
  std::map<ResourceId, std::shared_ptr<Resource>> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(resources_);
  }
  for (auto& [id, resource] : all)
    resource->close();
}

std::string invalid_resource_message(ResourceId id) {
  return "resource id " + std::to_string(id) + " is invalid";
}

} // namespace webview
