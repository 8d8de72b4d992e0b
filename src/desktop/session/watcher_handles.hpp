// The watcher threads of each session, by session id, so that they can be stopped when the
// session's process ends. A handle that is replaced or dropped only tells its threads to stop;
// removing a session's handle also waits for them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace desktop::session {

// The watcher threads of one session, in the order they were started, each with the call
// that tells it to stop (which never blocks).
class WatcherHandle {
public:
  WatcherHandle() = default;
  WatcherHandle(WatcherHandle&&) noexcept = default;
  WatcherHandle& operator=(WatcherHandle&& other) noexcept;
  // Tells every thread to stop and leaves them to end by themselves.
  ~WatcherHandle();

  void add(std::function<void()> stop, std::thread thread);
  std::size_t size() const { return threads_.size(); }

  // Tells every thread to stop, then waits until each has ended.
  void stop_and_join();

private:
  void stop_and_release();
  std::vector<std::function<void()>> stops_;
  std::vector<std::thread> threads_;
};

// Managed state: the handles of every session with watchers. A cheap handle: copies share it.
class WatcherHandles {
public:
  WatcherHandles();

  // Stores the session's handle; an earlier one of the same session is told to stop (not
  // waited for), with the debug line "Replaced existing watcher handle for session {}".
  void register_watcher_handle(const std::string& session_id, WatcherHandle handle) const;

  // Takes the session's handle out, then stops its threads and waits for them; nothing when
  // the session has none.
  void remove_watcher_handle(std::string_view session_id) const;

  bool has(std::string_view session_id) const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

} // namespace desktop::session
