// Autosave recovery: what the scan finds and how a candidate is copied.
#include "desktop/session/recovery.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace desktop::session {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(RecoveryKind, NamesTheFileByItsMarkersAndType) {
  struct Case {
    const char* name;
    const char* kind;
  };
  const Case cases[] = {
      {"shot_autosave1.hipnc", "autosave"},
      {"SHOT_AUTOSAVE.HIP", "autosave"},
      {"crash_autosave.hip", "autosave"},
      {"shot_bak3.hip", "backup"},
      {"shot.bak.hiplc", "backup"},
      {"My_Backup.hip", "backup"},
      {"houdini_crash.log", "crash"},
      {"traceback_42.TXT", "crash"},
      {"crash.dmp", ""},
      {"plain.hip", ""},
      {"autosave.txt", ""},
      {"notes.txt", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(recovery_kind(c.name), c.kind) << c.name;
}

class Recovery : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(temp_);
    env_.set("TMPDIR", temp_.string());
    env_.set("HOUDINI_TEMP_DIR", std::nullopt);
  }
  fakes::TempHome home_;
  fs::path temp_ = home_.path() / "tmp";
  fakes::ScopedEnv env_;
};

TEST_F(Recovery, ScansTheUsualFoldersOnceEachNewestFirst) {
  EXPECT_TRUE(scan_recovery_candidates().empty());
  env_.set("HOUDINI_TEMP_DIR", temp_.string() + "/");
  touch(temp_ / "a_autosave.hip");
  touch(temp_ / "houdini_temp/b_bak.hipnc");
  touch(temp_ / "houdini_temp/deeper/c_autosave.hip");
  touch(home_.path() / "houdini20.5/backup/d_bak1.hip");
  touch(home_.path() / "houdini20.5/e_autosave.hip");
  touch(home_.path() / "Houdini19/backup/f_bak.hip");
  touch(temp_ / "crash.log");
  fs::last_write_time(temp_ / "a_autosave.hip",
                      fs::file_time_type::clock::now() - std::chrono::hours(2));

  const auto found = scan_recovery_candidates();
  std::vector<std::string> names;
  for (const auto& candidate : found)
    names.push_back(fs::path(candidate.path).filename().string());
  ASSERT_EQ(found.size(), 4u) << testing::PrintToString(names);
  EXPECT_EQ(names.back(), "a_autosave.hip") << "the oldest last";
  EXPECT_EQ(std::count(names.begin(), names.end(), "a_autosave.hip"), 1)
      << "HOUDINI_TEMP_DIR naming the temporary folder is scanned once";
  for (const auto& candidate : found) {
    EXPECT_NE(candidate.modified.find("+00:00"), std::string::npos);
    EXPECT_EQ(candidate.size_bytes, 1u);
  }
}

TEST_F(Recovery, CopiesOnlyWhatTheScanListsAndNeverOverwrites) {
  touch(temp_ / "shot_autosave.hipnc", "scene");
  touch(temp_ / "plain.hip", "scene");
  const std::string autosave = (temp_ / "shot_autosave.hipnc").string();

  auto copy = recover_copy(autosave);
  ASSERT_TRUE(copy.has_value()) << copy.error().message;
  const fs::path made(*copy);
  EXPECT_EQ(made.parent_path(), temp_);
  EXPECT_EQ(made.filename().string().rfind("shot_autosave-recovered-", 0), 0u) << *copy;
  EXPECT_EQ(made.extension(), ".hipnc");
  std::ifstream in(made);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "scene");

  auto again = recover_copy(autosave);
  if (!again) { // the same second: the name is taken
    EXPECT_EQ(again.error().message, "recovered file already exists");
  }
  for (const std::string& path : {(temp_ / "plain.hip").string(), std::string("/etc/passwd"),
                                  (temp_ / "missing_autosave.hip").string()}) {
    auto refused = recover_copy(path);
    ASSERT_FALSE(refused.has_value()) << path;
    EXPECT_EQ(refused.error().code, ErrorCode::ValidationError);
    EXPECT_EQ(refused.error().message, "path is not a recognized recovery candidate");
  }
}

} // namespace
} // namespace desktop::session
