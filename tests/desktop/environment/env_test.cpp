#include "desktop/environment/env.hpp"

#include "fakes/capturing_log.hpp"
#include "fakes/temp_home.hpp"
#include "platform/host.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

namespace desktop::environment {
namespace {

namespace fs = std::filesystem;

TEST(AppFoldersTest, HangFromTheHomeFolderWithoutCreatingThem) {
  fakes::TempHome home;
  const auto app = home.path() / ".brackenfold";
  EXPECT_EQ(app_home_dir().value(), app);
  EXPECT_EQ(archives_dir().value(), app / "archives");
  EXPECT_EQ(downloads_dir().value(), app / "downloads");
  EXPECT_EQ(projects_dir().value(), app / "projects");
  EXPECT_EQ(logs_dir().value(), app / "logs");
  EXPECT_EQ(profiles_dir().value(), app / "logs" / "profiles");
  EXPECT_FALSE(fs::exists(app));
}

TEST(AppFoldersTest, AppHomeIsCreatedPrivate) {
  fakes::TempHome home;
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(create_app_dir_all(logs_dir().value()).has_value());
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat((home.path() / ".brackenfold").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_directory(home.path() / ".brackenfold" / "logs"));
}

TEST(AtomicWriteTest, CreatesTheAppHomePrivateAndLeavesOnlyTheTarget) {
  fakes::TempHome home;
  const auto target = app_home_dir().value() / "sessions.json";
  ASSERT_TRUE(atomic_write(target, "[]").has_value());
  std::ifstream in(target);
  std::string body;
  std::getline(in, body);
  EXPECT_EQ(body, "[]");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(target.parent_path())) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"sessions.json"});
  struct stat st {};
  ASSERT_EQ(::stat(target.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CanonicalAbsolutePathTest, Cases) {
  fakes::TempHome home;
  fs::create_directories(home.path() / "tools" / "bin");
  fs::create_directory_symlink(home.path() / "tools", home.path() / "link");

  auto relative = canonical_absolute_path("tools/bin");
  ASSERT_FALSE(relative.has_value());
  EXPECT_EQ(relative.error().message(), "Path must be absolute: tools/bin");

  auto resolved = canonical_absolute_path((home.path() / "link" / "." / "bin").string());
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(*resolved, fs::canonical(home.path() / "tools" / "bin"));

  const std::string missing = (home.path() / "nope").string();
  auto failed = canonical_absolute_path(missing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(),
            "Path does not exist or is inaccessible: " + missing + " (No such file or directory)");
}

TEST(MergeEnvValueTest, BothHostSeparators) {
  struct Case {
    EnvVarMethod method;
    std::optional<std::string_view> existing;
    std::string windows;
    std::string linux;
  } cases[] = {
      {EnvVarMethod::Prepend, "C:\\A", "C:\\B;C:\\A", "C:\\B:C:\\A"},
      {EnvVarMethod::Append, "C:\\A", "C:\\A;C:\\B", "C:\\A:C:\\B"},
      {EnvVarMethod::Set, "C:\\A", "C:\\B", "C:\\B"},
      {EnvVarMethod::Append, std::nullopt, "C:\\B", "C:\\B"},
      {EnvVarMethod::Prepend, "", "C:\\B", "C:\\B"},
      {EnvVarMethod::Append, "", "C:\\B", "C:\\B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    EXPECT_EQ(merge_env_value(c.method, "C:\\B", c.existing,
                              platform::windows_host().path_list_separator),
              c.windows);
    EXPECT_EQ(
        merge_env_value(c.method, "C:\\B", c.existing, platform::linux_host().path_list_separator),
        c.linux);
  }
  EXPECT_EQ(merge_env_value(EnvVarMethod::Prepend, "b", "a"),
            std::string("b") + platform::host().path_list_separator + "a");
}

TEST(BuildChildEnvTest, ProjectVariablesMergeWithTheApplicationsOwn) {
  ::setenv("BF_TEST_LIST", "/a", 1);
  ::setenv("BF_TEST_EMPTY", "", 1);
  ::setenv("BF_TEST_BAD", "\xff", 1);
  ::unsetenv("BF_TEST_UNSET");
  ::setenv("HOUDINI_USER", "app-user", 1);
  fakes::CapturingLog log;

  const char sep = platform::host().path_list_separator;
  EnvMap env = build_child_env(fs::path("/stage/pkgs"), "My Project",
                               {{"BF_TEST_LIST", "/b"},
                                {"BF_TEST_EMPTY", "/b"},
                                {"BF_TEST_BAD", "/b"},
                                {"BF_TEST_UNSET", "/b"},
                                {"HOUDINI_USER", "/u"},
                                {"PLAIN", "v"}},
                               {{"BF_TEST_LIST", EnvVarMethod::Append},
                                {"BF_TEST_EMPTY", EnvVarMethod::Prepend},
                                {"BF_TEST_BAD", EnvVarMethod::Prepend},
                                {"BF_TEST_UNSET", EnvVarMethod::Append},
                                {"HOUDINI_USER", EnvVarMethod::Prepend}});

  EXPECT_EQ(env, (EnvMap{{"HOUDINI_PACKAGE_DIR", "/stage/pkgs"},
                         {"BF_TEST_LIST", std::string("/a") + sep + "/b"},
                         {"BF_TEST_EMPTY", "/b"},
                         {"BF_TEST_BAD", "/b"},
                         {"BF_TEST_UNSET", "/b"},
                         // Merged with the application's own value, not the one set above.
                         {"HOUDINI_USER", std::string("/u") + sep + "app-user"},
                         {"PLAIN", "v"}}));
  const std::string target = "brackenfold_desktop_lib::utils::env";
  EXPECT_EQ(log.records(),
            (std::vector<fakes::LogRecord>{
                {target, base::log::Level::Debug, "HOUDINI_PACKAGE_DIR = /stage/pkgs"},
                {target, base::log::Level::Debug,
                 "6 additional env vars: [\"BF_TEST_BAD\", \"BF_TEST_EMPTY\", "
                 "\"BF_TEST_LIST\", \"BF_TEST_UNSET\", \"HOUDINI_USER\", \"PLAIN\"]"}}));
  ::unsetenv("HOUDINI_USER");
}

TEST(BuildChildEnvTest, NothingButTheProjectName) {
  EXPECT_EQ(build_child_env(std::nullopt, "proj", {}, {}), (EnvMap{{"HOUDINI_USER", "proj"}}));
}

} // namespace
} // namespace desktop::environment
