// The browser sign-in waiting for its callback: the state the cloud service issued when the
// sign-in began. Managed state for the whole run, never written to disk, so a restart forgets
// a pending sign-in.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace desktop::auth {

class OAuthState {
public:
  // Replaces any earlier pending state.
  void set_pending(std::string state) {
    std::lock_guard lock(*mutex_);
    pending_ = std::move(state);
  }
  // The pending state, leaving none.
  std::optional<std::string> take_pending() {
    std::lock_guard lock(*mutex_);
    return std::exchange(pending_, std::nullopt);
  }
  std::optional<std::string> pending() const {
    std::lock_guard lock(*mutex_);
    return pending_;
  }

private:
  // Behind a pointer so that the run sequence can move the object into the managed state.
  std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
  std::optional<std::string> pending_;
};

} // namespace desktop::auth
