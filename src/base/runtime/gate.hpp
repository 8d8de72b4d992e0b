// A gate with one permit: who holds the permit may pass, the others wait their turn in order.
// Waiting can block the thread, or hand the rest of the work to the runtime as a task.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace base::runtime {

class Runtime;

class Gate {
  struct State;

public:
  // Holding a permit means holding the gate; destroying or releasing it lets the next one in.
  class Permit {
  public:
    Permit() = default;
    Permit(Permit&&) noexcept = default;
    Permit& operator=(Permit&& other) noexcept;
    ~Permit() { release(); }

    void release();
    explicit operator bool() const { return state_ != nullptr; }

  private:
    friend class Gate;
    explicit Permit(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  Gate();
  ~Gate();
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // The permit when it is free now and nobody is waiting; none otherwise.
  std::optional<Permit> try_acquire();

  // Blocks the calling thread until the permit is its own.
  Permit acquire();

  // The same, waiting `limit` at most: none when the permit did not come by then, and the
  // caller's place in the queue is given up.
  std::optional<Permit> acquire_within(std::chrono::milliseconds limit);

  // Returns at once; `then` runs as a task on `runtime` holding the permit once it is free.
  // When the runtime has shut down, `then` is dropped and the permit passes on.
  void acquire_async(Runtime& runtime, std::move_only_function<void(Permit)> then);

private:
  std::shared_ptr<State> state_;
};

} // namespace base::runtime
