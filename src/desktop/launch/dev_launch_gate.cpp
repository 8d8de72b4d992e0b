#include "desktop/launch/dev_launch_gate.hpp"

namespace desktop::launch {

DevLaunchGate::Permit& DevLaunchGate::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    release();
    gate_ = other.gate_;
    other.gate_ = nullptr;
  }
  return *this;
}

void DevLaunchGate::Permit::release() {
  if (gate_ != nullptr)
    gate_->release();
  gate_ = nullptr;
}

DevLaunchGate::Permit DevLaunchGate::try_acquire() {
  std::lock_guard lock(mutex_);
  // Only when nobody waits either: a free permit belongs to the first in line.
  if (held_ || serving_ != next_ticket_)
    return Permit();
  held_ = true;
  return Permit(this);
}

DevLaunchGate::Permit DevLaunchGate::acquire() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  turn_.wait(lock, [&] { return !held_ && serving_ == ticket; });
  ++serving_;
  held_ = true;
  return Permit(this);
}

void DevLaunchGate::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  turn_.notify_all();
}

} // namespace desktop::launch
