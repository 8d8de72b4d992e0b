#include "base/runtime/timer.hpp"

#include "base/runtime/runtime.hpp"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <cstdint>
#include <mutex>
#include <optional>

namespace base::runtime {

namespace asio = boost::asio;

// The asio timer is touched only through its strand on the I/O threads; the callback and the
// arming generation are guarded by the mutex, so cancel() takes effect at once whatever the
// I/O threads are doing.
struct Timer::State {
  explicit State(Runtime& rt)
      : runtime(rt), strand(asio::make_strand(rt.io_context())), timer(strand) {}

  Runtime& runtime;
  asio::strand<asio::io_context::executor_type> strand;
  asio::steady_timer timer;
  std::mutex mutex;
  std::uint64_t generation = 0;
  std::optional<Job> callback;
};

Timer::Timer(Runtime& runtime) : state_(std::make_shared<State>(runtime)) {}

Timer::~Timer() {
  cancel();
}

void Timer::start(std::chrono::steady_clock::duration delay, Job callback) {
  std::uint64_t generation;
  std::optional<Job> replaced;
  {
    std::lock_guard lock(state_->mutex);
    generation = ++state_->generation;
    replaced = std::exchange(state_->callback, std::move(callback));
  }
  asio::post(state_->strand, [state = state_, generation, delay] {
    {
      std::lock_guard lock(state->mutex);
      if (state->generation != generation)
        return;
    }
    state->timer.expires_after(delay);
    state->timer.async_wait(
        asio::bind_executor(state->strand, [state, generation](const boost::system::error_code&) {
          std::optional<Job> due;
          {
            std::lock_guard lock(state->mutex);
            if (state->generation != generation || !state->callback)
              return;
            due = std::exchange(state->callback, std::nullopt);
          }
          state->runtime.post(std::move(*due));
        }));
  });
}

bool Timer::cancel() {
  std::optional<Job> dropped;
  {
    std::lock_guard lock(state_->mutex);
    ++state_->generation;
    dropped = std::exchange(state_->callback, std::nullopt);
  }
  if (!dropped)
    return false;
  asio::post(state_->strand, [state = state_] { state->timer.cancel(); });
  return true;
}

} // namespace base::runtime
