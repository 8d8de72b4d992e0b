// The backend can be replaced while other threads log: no record is lost or torn between the
// old backend and the new one.
#include "base/log/backend.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace base::log {
namespace {

class CountingBackend : public Backend {
public:
  bool enabled(std::string_view, Level) const override { return true; }
  void write(std::string_view, Level, std::string_view) override { ++records; }
  void flush() override {}
  std::atomic<int> records{0};
};

TEST(BackendSwapTest, RecordsWrittenWhileTheBackendIsReplacedReachOneOfThem) {
  constexpr int kThreads = 4;
  constexpr int kRecords = 500;
  std::vector<std::shared_ptr<CountingBackend>> backends;
  backends.push_back(std::make_shared<CountingBackend>());
  set_backend(backends.back());
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRecords; ++i)
        info("swap", "record {}", i);
      ++done;
    });
  while (done < kThreads) {
    backends.push_back(std::make_shared<CountingBackend>());
    set_backend(backends.back());
    std::this_thread::yield();
  }
  for (auto& thread : threads)
    thread.join();
  set_backend(nullptr);
  int total = 0;
  for (const auto& backend : backends)
    total += backend->records;
  EXPECT_EQ(total, kThreads * kRecords);
  EXPECT_FALSE(has_logger());
}

} // namespace
} // namespace base::log
