#include "base/runtime/blocking_pool.hpp"
#include "base/runtime/gate.hpp"
#include "base/runtime/runtime.hpp"
#include "base/runtime/timer.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace base::runtime {
namespace {

using namespace std::chrono_literals;

std::string thread_name() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// Waits for a condition that another thread makes true, failing after a generous bound.
template <typename Pred> bool eventually(Pred pred) {
  for (int i = 0; i < 1000; ++i) {
    if (pred())
      return true;
    std::this_thread::sleep_for(5ms);
  }
  return pred();
}

TEST(RuntimeTest, TasksAndBlockingJobsRunOnNamedThreadsOfTheirRuntime) {
  Runtime rt({.task_threads = 2});
  EXPECT_EQ(Runtime::current(), nullptr);

  auto task = rt.spawn([&] { return std::pair(thread_name(), Runtime::current()); }).get();
  EXPECT_TRUE(task.first.starts_with("bf-task")) << task.first;
  EXPECT_EQ(task.second, &rt);

  auto blocking = rt.spawn_blocking([&] { return std::pair(thread_name(), Runtime::current()); });
  auto [name, current] = blocking.get();
  EXPECT_TRUE(name.starts_with("bf-blocking-")) << name;
  EXPECT_EQ(current, &rt);
}

TEST(RuntimeTest, BlockingPoolGrowsPastTheTaskThreadsAndShrinksWhenIdle) {
  BlockingPool pool({.max_threads = 64, .keep_alive = 20ms});
  // Every job waits for all the others: this finishes only if they all run at once.
  constexpr int kJobs = 24;
  std::latch all_running(kJobs);
  std::latch done(kJobs);
  for (int i = 0; i < kJobs; ++i)
    pool.post([&] {
      all_running.arrive_and_wait();
      done.count_down();
    });
  done.wait();
  EXPECT_TRUE(eventually([&] { return pool.thread_count() == 0; }));

  // Still usable after every thread has left.
  std::promise<int> again;
  pool.post([&] { again.set_value(7); });
  EXPECT_EQ(again.get_future().get(), 7);
}

TEST(RuntimeTest, BlockingPoolQueuesBeyondItsLimitInOrder) {
  BlockingPool pool({.max_threads = 1});
  std::mutex mutex;
  std::vector<int> order;
  for (int i = 0; i < 50; ++i)
    pool.post([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
  pool.shutdown();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(order[i], i);
  EXPECT_LE(pool.thread_count(), 1u);
}

TEST(RuntimeTest, ShutdownFinishesQueuedWorkAndRefusesNewWork) {
  Runtime rt({.task_threads = 1});
  std::atomic<int> ran{0};
  std::latch release(1);
  rt.post([&] {
    release.wait();
    ++ran;
  });
  for (int i = 0; i < 10; ++i)
    rt.post([&] { ++ran; });
  rt.post_blocking([&] { ++ran; });
  release.count_down();
  rt.shutdown();
  EXPECT_EQ(ran.load(), 12);

  auto refused = rt.spawn([] { return 1; });
  EXPECT_THROW(refused.get(), std::future_error);
  rt.shutdown(); // a second call is harmless
}

// A task or blocking job that does not return (a call waiting on a stalled peer) holds a bounded
// shutdown only for its limit; the abandoned work may still end later, after the runtime is gone.
TEST(RuntimeTest, BoundedShutdownAbandonsWorkThatOutlivesItsLimit) {
  for (const bool blocking : {false, true}) {
    SCOPED_TRACE(blocking ? "blocking job" : "task");
    auto release = std::make_shared<std::latch>(1);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::latch>(1);
    {
      Runtime rt({.task_threads = 1});
      auto job = [release, finished, started] {
        started->count_down();
        release->wait();
        finished->store(true);
      };
      if (blocking)
        rt.post_blocking(job);
      else
        rt.post(job);
      started->wait();
      const auto before = std::chrono::steady_clock::now();
      EXPECT_FALSE(rt.shutdown_within(200ms));
      EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
      EXPECT_FALSE(rt.shutdown_within(200ms)) << "a second call reports the same";
    }
    release->count_down();
    EXPECT_TRUE(eventually([&] { return finished->load(); }));
  }
}

// A blocking thread's end goes on past its last job: its thread-local data is destroyed then (a
// library's per-thread state, OpenSSL's error queue among them). A shutdown returns only once
// that is done, so that a program that ends right after it does not race the clean-up.
TEST(RuntimeTest, ShutdownWaitsUntilTheBlockingThreadsHaveEnded) {
  struct SlowThreadState {
    std::atomic<bool>* ended;
    ~SlowThreadState() {
      std::this_thread::sleep_for(200ms);
      ended->store(true);
    }
  };
  const auto run_and_stop = [](std::atomic<bool>& ended, auto post, auto stop) {
    auto ran = std::make_shared<std::promise<void>>();
    post([&ended, ran] {
      thread_local SlowThreadState state{&ended};
      (void)state;
      ran->set_value();
    });
    ran->get_future().wait();
    stop();
  };
  {
    std::atomic<bool> ended = false;
    BlockingPool pool;
    run_and_stop(
        ended, [&](Job job) { pool.post(std::move(job)); }, [&] { pool.shutdown(); });
    EXPECT_TRUE(ended.load()) << "the pool's shutdown";
  }
  for (const bool bounded : {false, true}) {
    std::atomic<bool> ended = false;
    Runtime rt({.task_threads = 1});
    run_and_stop(
        ended, [&](Job job) { rt.post_blocking(std::move(job)); },
        [&] {
          if (bounded)
            EXPECT_TRUE(rt.shutdown_within(10s));
          else
            rt.shutdown();
        });
    EXPECT_TRUE(ended.load()) << (bounded ? "the bounded shutdown" : "the runtime's shutdown");
  }
}

TEST(RuntimeTest, BoundedShutdownFinishesWorkThatEndsInTime) {
  Runtime rt({.task_threads = 1});
  std::atomic<int> ran{0};
  for (int i = 0; i < 10; ++i)
    rt.post([&] {
      std::this_thread::sleep_for(1ms);
      ++ran;
    });
  rt.post_blocking([&] { ++ran; });
  EXPECT_TRUE(rt.shutdown_within(10s));
  EXPECT_EQ(ran.load(), 11);
}

TEST(GateTest, OnePermitPassesInArrivalOrder) {
  Runtime rt({.task_threads = 4});
  Gate gate;
  auto first = gate.try_acquire();
  ASSERT_TRUE(first);
  EXPECT_FALSE(gate.try_acquire());

  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> inside{0};
  std::latch done(5);
  for (int i = 0; i < 5; ++i)
    gate.acquire_async(rt, [&, i](Gate::Permit permit) {
      EXPECT_EQ(++inside, 1);
      {
        std::lock_guard lock(mutex);
        order.push_back(i);
      }
      --inside;
      permit.release();
      done.count_down();
    });
  // Waiters queue while the permit is held; a blocked thread queues behind them.
  std::promise<void> blocked_in;
  std::thread blocked([&] {
    Gate::Permit permit = gate.acquire();
    EXPECT_EQ(++inside, 1);
    blocked_in.set_value();
    --inside;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(order.empty());
  first->release();
  done.wait();
  blocked_in.get_future().get();
  blocked.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(gate.try_acquire());
}

TEST(GateTest, PermitOfAWaiterDroppedAtShutdownPassesOn) {
  Gate gate;
  auto held = gate.try_acquire();
  {
    Runtime rt({.task_threads = 1});
    gate.acquire_async(rt, [](Gate::Permit) { FAIL() << "ran after shutdown"; });
    rt.shutdown();
    held->release();
  }
  EXPECT_TRUE(gate.try_acquire());
}

// A wait with a limit gets the permit when it comes in time, and otherwise gives up its place:
// the permit passes over it to whoever queued next, and is free again after them.
TEST(GateTest, AWaitWithALimitGivesUpItsPlaceWhenThePermitComesTooLate) {
  Gate gate;
  auto held = gate.try_acquire();
  ASSERT_TRUE(held);
  EXPECT_FALSE(gate.acquire_within(20ms)) << "held throughout";

  std::promise<void> next_in;
  std::thread next([&] {
    std::this_thread::sleep_for(20ms); // queued behind the waits below
    Gate::Permit permit = gate.acquire();
    next_in.set_value();
  });
  EXPECT_FALSE(gate.acquire_within(50ms));
  held->release();
  next_in.get_future().get();
  next.join();
  EXPECT_TRUE(gate.try_acquire()) << "nobody is left in the queue";

  auto again = gate.try_acquire();
  ASSERT_TRUE(again);
  std::thread releaser([&] {
    std::this_thread::sleep_for(20ms);
    again->release();
  });
  EXPECT_TRUE(gate.acquire_within(10s)) << "released within the limit";
  releaser.join();
}

TEST(TimerTest, FiresOnceAsATask) {
  Runtime rt({.task_threads = 1});
  Timer timer(rt);
  std::promise<std::string> fired;
  timer.start(10ms, [&] { fired.set_value(thread_name()); });
  EXPECT_TRUE(fired.get_future().get().starts_with("bf-task"));
  EXPECT_FALSE(timer.cancel());
}

TEST(TimerTest, CancelAndRearmStopThePendingCallback) {
  Runtime rt({.task_threads = 1});
  Timer timer(rt);
  std::atomic<int> cancelled_runs{0};
  timer.start(5ms, [&] { ++cancelled_runs; });
  EXPECT_TRUE(timer.cancel());

  timer.start(5ms, [&] { ++cancelled_runs; });
  std::promise<void> fired;
  timer.start(30ms, [&] { fired.set_value(); }); // replaces the one above
  fired.get_future().get();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(cancelled_runs.load(), 0);
}

} // namespace
} // namespace base::runtime
