// Installs killed at random points leave the store with the old package or the new one.
#include "zel/core/store/install_package.hpp"

#include "fakes/files.hpp"
#include "store_fixture.hpp"
#include "zel/core/tree_hash.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fmt/format.h>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> files_named(char prefix) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 200; ++i)
    files[fmt::format("{}/{}{}.txt", i % 7, prefix, i)] = std::string(2000, prefix);
  return files;
}

TEST_F(StoreTest, AKilledInstallLeavesTheOldOrTheNewPackageWhole) {
  const fs::path a = fakes::write_package(root_ / "a", "acme/tools", "1.0.0", files_named('a'));
  const fs::path b = fakes::write_package(root_ / "b", "acme/tools", "1.0.0", files_named('b'));
  const std::string hash_a = *compute_tree_hash(a);
  const std::string hash_b = *compute_tree_hash(b);
  const fs::path target = packages() / "tools@1.0.0";
  // Kills land anywhere within the first few installs, however fast this machine is.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(install_package(store_, a, InstallMode::Registry));
  const auto one_install = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);

  std::mt19937 random(12345);
  std::set<std::string> seen;
  // On a loaded machine a forked child can start so late that every kill lands before its
  // first install ends: the window then widens until kills have landed on both sides.
  auto window = 3 * one_install.count() + 1;
  for (int round = 0; round < 25 || (seen.size() < 2 && round < 100); ++round) {
    if (round % 5 == 4 && seen.size() < 2)
      window = std::min<decltype(window)>(window * 2, 2'000'000);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      for (int i = 0;; ++i)
        (void)install_package(store_, i % 2 == 0 ? b : a, InstallMode::Registry);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % window));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    auto hash = compute_tree_hash(target);
    ASSERT_TRUE(hash) << "round " << round << ": " << hash.error().message();
    ASSERT_TRUE(*hash == hash_a || *hash == hash_b) << "round " << round;
    seen.insert(*hash);
    auto listed = list_installed_packages(store_);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u) << "round " << round;
  }
  // The kills landed while installs were under way, not only between them.
  EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace zel::core
