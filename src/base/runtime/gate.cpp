#include "base/runtime/gate.hpp"

#include "base/runtime/runtime.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

namespace base::runtime {

namespace {

struct BlockedWaiter {
  std::condition_variable granted_cv;
  bool granted = false;
};

struct AsyncWaiter {
  Runtime* runtime;
  std::move_only_function<void(Gate::Permit)> then;
};

} // namespace

struct Gate::State : std::enable_shared_from_this<Gate::State> {
  std::mutex mutex;
  bool held = false;
  // First in, first served; a blocked waiter's record lives on its own stack.
  std::deque<std::variant<BlockedWaiter*, AsyncWaiter>> waiters;

  // Passes the permit to the next waiter, or frees it when nobody waits.
  void hand_on(std::unique_lock<std::mutex>& lock) {
    if (waiters.empty()) {
      held = false;
      return;
    }
    auto next = std::move(waiters.front());
    waiters.pop_front();
    if (auto* blocked = std::get_if<BlockedWaiter*>(&next)) {
      (*blocked)->granted = true;
      (*blocked)->granted_cv.notify_one();
      return;
    }
    auto& async = std::get<AsyncWaiter>(next);
    lock.unlock();
    // The permit rides with the task; a dropped task releases it on destruction.
    async.runtime->post(
        [then = std::move(async.then), permit = Permit(shared_from_this())]() mutable {
          then(std::move(permit));
        });
  }
};

Gate::Permit& Gate::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

void Gate::Permit::release() {
  if (!state_)
    return;
  std::shared_ptr<State> state = std::move(state_);
  std::unique_lock lock(state->mutex);
  state->hand_on(lock);
}

Gate::Gate() : state_(std::make_shared<State>()) {}

Gate::~Gate() = default;

std::optional<Gate::Permit> Gate::try_acquire() {
  std::lock_guard lock(state_->mutex);
  if (state_->held)
    return std::nullopt;
  state_->held = true;
  return Permit(state_);
}

Gate::Permit Gate::acquire() {
  std::unique_lock lock(state_->mutex);
  if (!state_->held) {
    state_->held = true;
    return Permit(state_);
  }
  BlockedWaiter waiter;
  state_->waiters.push_back(&waiter);
  waiter.granted_cv.wait(lock, [&] { return waiter.granted; });
  return Permit(state_);
}

std::optional<Gate::Permit> Gate::acquire_within(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  if (!state_->held) {
    state_->held = true;
    return Permit(state_);
  }
  BlockedWaiter waiter;
  state_->waiters.push_back(&waiter);
  if (waiter.granted_cv.wait_for(lock, limit, [&] { return waiter.granted; }))
    return Permit(state_);
  // Not granted, so still queued: taken out before its record leaves this stack.
  std::erase_if(state_->waiters, [&](const auto& queued) {
    const auto* blocked = std::get_if<BlockedWaiter*>(&queued);
    return blocked != nullptr && *blocked == &waiter;
  });
  return std::nullopt;
}

void Gate::acquire_async(Runtime& runtime, std::move_only_function<void(Permit)> then) {
  std::unique_lock lock(state_->mutex);
  if (state_->held) {
    state_->waiters.push_back(AsyncWaiter{&runtime, std::move(then)});
    return;
  }
  state_->held = true;
  lock.unlock();
  runtime.post(
      [then = std::move(then), permit = Permit(state_)]() mutable { then(std::move(permit)); });
}

} // namespace base::runtime
