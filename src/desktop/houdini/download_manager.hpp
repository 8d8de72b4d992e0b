// The managed state `SideFxDownloadManager`: one cancel flag per running SideFX operation
// (installer downloads, preparations, debug-symbol installs), which the user's cancel sets; and the
// lock that keeps two downloads from writing one file at the same time.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace desktop::houdini {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

class SideFxDownloadManager {
public:
  // A fresh flag under `id`; an earlier flag under the same id is replaced.
  CancelFlag register_download(const std::string& id);
  // Removes the entry of `id`, if any.
  void unregister_download(const std::string& id);
  // Sets the flag of `id`; an id that is not registered is ignored.
  void cancel_download(const std::string& id);

  // Held while a download writes `file`, so that a second download of the same file waits
  // and then finds the first one's result instead of writing over it.
  std::shared_ptr<std::mutex> file_lock(const std::filesystem::path& file);

private:
  std::mutex mutex_;
  std::map<std::string, CancelFlag> flags_;
  std::map<std::filesystem::path, std::weak_ptr<std::mutex>> file_locks_;
};

} // namespace desktop::houdini
