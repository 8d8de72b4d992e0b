// The processes that use a folder's files, found through the process list: a program run from
// inside it (also once its file was replaced), one that maps a file of it, and none of those
// that only sit beside it.
#include "fakes/program_in_folder.hpp"
#include "fakes/scoped_child.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "platform/process/folder_users.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::pair<std::uint32_t, std::string>> listed(const fs::path& folder) {
  std::vector<std::pair<std::uint32_t, std::string>> out;
  for (const FolderUser& user : processes_using_folder(folder))
    out.emplace_back(user.pid, user.program);
  return out;
}

TEST(FolderUsers, FindsProgramsRunFromAFolderAndThoseMappingItsFiles) {
  fakes::TempHome home;
  const fs::path build = home.path() / "hfs20.5";
  EXPECT_TRUE(listed(build).empty()) << "no folder, no users";
  fs::create_directories(build / "dsolib");
  EXPECT_TRUE(listed(build).empty());

  // A build whose name begins with this one's is another folder.
  fakes::ProgramInFolder beside(home.path() / "hfs20.5.123" / "bin" / "houdini");
  fakes::ProgramInFolder houdini(build / "bin" / "houdini-bin");
  const auto first = static_cast<std::uint32_t>(houdini.pid());
  EXPECT_EQ(listed(build),
            (std::vector<std::pair<std::uint32_t, std::string>>{{first, "houdini-bin"}}));

  // A process of a program elsewhere that maps a library of the build uses it too.
  std::ofstream(build / "dsolib" / "libHoudiniUT.so") << std::string(4096, 'x');
  const fs::path ready = home.path() / "mapped";
  SpawnOptions options;
  options.program = "python3";
  options.args = {"-c",
                  "import mmap, sys, time\n"
                  "f = open(sys.argv[1], 'rb')\n"
                  "m = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)\n"
                  "open(sys.argv[2], 'w').close()\n"
                  "time.sleep(300)\n",
                  (build / "dsolib" / "libHoudiniUT.so").string(), ready.string()};
  auto spawned = spawn(options);
  ASSERT_TRUE(spawned.has_value());
  fakes::ScopedChild mapper(std::move(*spawned));
  ASSERT_TRUE(fakes::eventually([&] { return fs::exists(ready); }));
  const auto users = listed(build);
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[users[0].first == first ? 1 : 0].first, static_cast<std::uint32_t>(mapper.pid()));
  EXPECT_TRUE(users[users[0].first == first ? 1 : 0].second.starts_with("python3"));
  mapper.end();

  // A program whose file was removed while it runs still runs from the build.
  fs::remove(build / "bin" / "houdini-bin");
  EXPECT_EQ(listed(build),
            (std::vector<std::pair<std::uint32_t, std::string>>{{first, "houdini-bin"}}));
  houdini.stop();
  EXPECT_TRUE(listed(build).empty());
}

// The child the test above starts ends with its scope even when an assertion fails on the way,
// so that the failure is reported at once, not when the child's sleep runs out.
TEST(FolderUsers, AChildOfTheTestEndsWithItsScopeOnAFailedAssertion) {
  int pid = 0;
  testing::TestPartResultArray failures;
  {
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    [&] {
      SpawnOptions options;
      options.program = "sleep";
      options.args = {"300"};
      options.in = Stdio::null();
      auto spawned = spawn(options);
      ASSERT_TRUE(spawned.has_value());
      fakes::ScopedChild child(std::move(*spawned));
      pid = child.pid();
      FAIL() << "an assertion that fails while the child runs";
    }();
  }
  ASSERT_EQ(failures.size(), 1);
  EXPECT_EQ(std::string(failures.GetTestPartResult(0).message()),
            "Failed\nan assertion that fails while the child runs");
  ASSERT_NE(pid, 0);
  const bool running = is_alive(pid);
  if (running)
    (void)kill_process(pid);
  EXPECT_FALSE(running) << "the child outlived its scope";
}

} // namespace
} // namespace platform
