#include "zel/core/store/atomic_file.hpp"

#include "base/runtime/runtime.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/test_folder.hpp"

#include <gtest/gtest.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public testing::Test {
protected:
  fakes::TestFolder folder_{"atomic_"};
  fs::path root_ = folder_.path();

  void SetUp() override { fs::create_directories(root_); }
};

TEST_F(AtomicFile, ReplacesTheWholeFileAndLeavesNothingBeside) {
  const fs::path target = root_ / "acme.tools.json";
  fakes::write_text(target, "old content, longer than the new");
  ASSERT_TRUE(write_file_atomically(target, "{}"));
  EXPECT_EQ(fakes::read_file(target), "{}");
  EXPECT_EQ(fakes::names_in(root_), std::vector<std::string>{"acme.tools.json"});
}

TEST_F(AtomicFile, FailuresNameTheStepAndTheTargetAndKeepTheOldContent) {
  // No folder to stage in.
  auto staged = write_file_atomically(root_ / "missing" / "a.json", "{}");
  ASSERT_FALSE(staged);
  EXPECT_EQ(staged.error().message(), "failed to stage " + (root_ / "missing" / "a.json").string());

  // The new file cannot take the place of a folder that is not empty.
  fakes::write_text(root_ / "busy.json" / "inside", "kept");
  auto committed = write_file_atomically(root_ / "busy.json", "{}");
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().message(), "failed to commit " + (root_ / "busy.json").string());
  EXPECT_EQ(fakes::read_file(root_ / "busy.json" / "inside"), "kept");
  EXPECT_EQ(fakes::names_in(root_), std::vector<std::string>{"busy.json"});
}

TEST_F(AtomicFile, TheJobFormWritesOnTheBlockingPool) {
  base::runtime::Runtime runtime;
  const fs::path target = root_ / "metadata.json";
  ASSERT_TRUE(write_file_atomically_job(runtime, target, "{\"a\":1}"));
  EXPECT_EQ(fakes::read_file(target), "{\"a\":1}");
  auto failed = write_file_atomically_job(runtime, root_ / "no" / "metadata.json", "{}");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "failed to stage " + (root_ / "no" / "metadata.json").string());

  runtime.shutdown();
  auto dropped = write_file_atomically_job(runtime, target, "{}");
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().message(), "failed to stage " + target.string());
  EXPECT_EQ(fakes::read_file(target), "{\"a\":1}");
}

} // namespace
} // namespace zel::core
