// Where a test program keeps the folders it makes for its tests. A test run gives each run a
// temporary folder of its own (TEST_TMPDIR), and the folders go below it, so that two runs of
// one build at once never share a fixture's home, lock or socket; a test program run by hand
// keeps them in its build folder. Either way the place depends on nothing but the environment
// and the program, so the re-executed child of a death test finds the same folder.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace fakes {

// The folder below which the program whose build folder is `binary_dir` makes its own; it
// exists once this returns.
inline std::filesystem::path test_dir_root(const std::filesystem::path& binary_dir) {
  const char* run = std::getenv("TEST_TMPDIR");
  if (run == nullptr || *run == '\0')
    return binary_dir;
  auto root = std::filesystem::path(run) / binary_dir.relative_path();
  std::error_code error;
  std::filesystem::create_directories(root, error);
  return root;
}

} // namespace fakes
