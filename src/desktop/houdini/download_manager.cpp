#include "desktop/houdini/download_manager.hpp"

namespace desktop::houdini {

CancelFlag SideFxDownloadManager::register_download(const std::string& id) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(mutex_);
  flags_[id] = flag;
  return flag;
}

void SideFxDownloadManager::unregister_download(const std::string& id) {
  std::lock_guard lock(mutex_);
  flags_.erase(id);
}

void SideFxDownloadManager::cancel_download(const std::string& id) {
  std::lock_guard lock(mutex_);
  if (auto it = flags_.find(id); it != flags_.end())
    it->second->store(true);
}

std::shared_ptr<std::mutex> SideFxDownloadManager::file_lock(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  std::erase_if(file_locks_, [](const auto& entry) { return entry.second.expired(); });
  auto& slot = file_locks_[file];
  auto held = slot.lock();
  if (!held) {
    held = std::make_shared<std::mutex>();
    slot = held;
  }
  return held;
}

} // namespace desktop::houdini
