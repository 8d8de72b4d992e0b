// Lets one dev launch run at a time, from before its build until its pipeline has returned:
// a semaphore with one permit, handed to waiters in the order they began to wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace desktop::launch {

class DevLaunchGate {
public:
  class Permit {
  public:
    Permit() = default;
    explicit Permit(DevLaunchGate* gate) : gate_(gate) {}
    Permit(Permit&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Permit& operator=(Permit&& other) noexcept;
    ~Permit() { release(); }
    bool held() const { return gate_ != nullptr; }
    void release();

  private:
    DevLaunchGate* gate_ = nullptr;
  };

  // The permit when it is free at once, else an empty one.
  Permit try_acquire();
  // Waits for the permit; earlier waiters get it first.
  Permit acquire();

private:
  void release();

  std::mutex mutex_;
  std::condition_variable turn_;
  bool held_ = false;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

} // namespace desktop::launch
