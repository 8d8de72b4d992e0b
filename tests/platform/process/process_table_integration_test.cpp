// The process list for a few ids: live processes with their name and executable, ended ones
// (also when not yet reaped) left out.
#include "fakes/test_time.hpp"
#include "platform/process/process.hpp"
#include "platform/process/process_table.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(ProcessTable, ListsLiveProcessesOnlyWithTheirProgram) {
  EXPECT_TRUE(process_table_for_pids({}).empty());
  SpawnOptions options;
  options.program = "sleep";
  options.args = {"30"};
  auto child = spawn(options);
  ASSERT_TRUE(child.has_value());
  const auto pid = static_cast<std::uint32_t>(child->pid());
  const auto self = static_cast<std::uint32_t>(::getpid());

  const std::vector<std::uint32_t> pids{pid, self, pid, 0};
  auto table = process_table_for_pids(pids);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[pid].name, "sleep");
  EXPECT_EQ(table[pid].exe_path,
            std::filesystem::canonical("/proc/" + std::to_string(pid) + "/exe").string());

  // Killed and not yet reaped: a zombie is gone already.
  ASSERT_TRUE(kill_process(child->pid()));
  EXPECT_TRUE(fakes::eventually(
      [&] { return !process_table_for_pids(std::vector<std::uint32_t>{pid}).contains(pid); }, 2s));
  (void)child->wait();
}

} // namespace
} // namespace platform
