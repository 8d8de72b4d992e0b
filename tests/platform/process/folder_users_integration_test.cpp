// The processes that use a folder's files, found through the process list: a program run from
// inside it (also once its file was replaced), one that maps a file of it, and none of those
// that only sit beside it.
#include "fakes/program_in_folder.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "platform/process/folder_users.hpp"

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
  auto mapper = spawn(options);
  ASSERT_TRUE(mapper.has_value());
  ASSERT_TRUE(fakes::eventually([&] { return fs::exists(ready); }));
  const auto users = listed(build);
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[users[0].first == first ? 1 : 0].first,
            static_cast<std::uint32_t>(mapper->pid()));
  EXPECT_TRUE(users[users[0].first == first ? 1 : 0].second.starts_with("python3"));
  (void)mapper->kill();
  (void)mapper->wait();

  // A program whose file was removed while it runs still runs from the build.
  fs::remove(build / "bin" / "houdini-bin");
  EXPECT_EQ(listed(build),
            (std::vector<std::pair<std::uint32_t, std::string>>{{first, "houdini-bin"}}));
  houdini.stop();
  EXPECT_TRUE(listed(build).empty());
}

} // namespace
} // namespace platform
