#include "desktop/session/watcher_handles.hpp"

#include <map>
#include <mutex>
#include <optional>

#include "base/log/log.hpp"

namespace desktop::session {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::session::watcher_handles";

} // namespace

WatcherHandle& WatcherHandle::operator=(WatcherHandle&& other) noexcept {
  if (this != &other) {
    stop_and_release();
    stops_ = std::move(other.stops_);
    threads_ = std::move(other.threads_);
  }
  return *this;
}

WatcherHandle::~WatcherHandle() {
  stop_and_release();
}

void WatcherHandle::add(std::function<void()> stop, std::thread thread) {
  stops_.push_back(std::move(stop));
  threads_.push_back(std::move(thread));
}

void WatcherHandle::stop_and_release() {
  for (auto& stop : stops_)
    if (stop)
      stop();
  for (auto& thread : threads_)
    if (thread.joinable())
      thread.detach();
  stops_.clear();
  threads_.clear();
}

void WatcherHandle::stop_and_join() {
  for (auto& stop : stops_)
    if (stop)
      stop();
  for (auto& thread : threads_)
    if (thread.joinable())
      thread.join();
  stops_.clear();
  threads_.clear();
}

struct WatcherHandles::State {
  mutable std::mutex mutex;
  std::map<std::string, WatcherHandle, std::less<>> handles;
};

WatcherHandles::WatcherHandles() : state_(std::make_shared<State>()) {}

void WatcherHandles::register_watcher_handle(const std::string& session_id,
                                             WatcherHandle handle) const {
  std::lock_guard lock(state_->mutex);
  auto [it, inserted] = state_->handles.try_emplace(session_id, std::move(handle));
  if (!inserted) {
    // The old handle's threads are told to stop as it is replaced; nobody waits for them.
    it->second = std::move(handle);
    base::log::debug(kTarget, "Replaced existing watcher handle for session {}", session_id);
  }
}

void WatcherHandles::remove_watcher_handle(std::string_view session_id) const {
  std::optional<WatcherHandle> handle;
  {
    std::lock_guard lock(state_->mutex);
    auto it = state_->handles.find(session_id);
    if (it == state_->handles.end())
      return;
    handle.emplace(std::move(it->second));
    state_->handles.erase(it);
  }
  handle->stop_and_join();
}

bool WatcherHandles::has(std::string_view session_id) const {
  std::lock_guard lock(state_->mutex);
  return state_->handles.find(session_id) != state_->handles.end();
}

} // namespace desktop::session
