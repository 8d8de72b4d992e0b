// A real program running from a file inside a folder, as Houdini runs from its build: this
// host's `sleep` copied to the file and started; ended and waited for with the object.
#pragma once

#include "fakes/scoped_child.hpp"
#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace fakes {

class ProgramInFolder {
public:
  explicit ProgramInFolder(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file("/bin/sleep", file,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    platform::SpawnOptions options;
    options.program = file;
    options.args = {"300"};
    options.in = platform::Stdio::null();
    auto child = platform::spawn(options);
    EXPECT_TRUE(child.has_value()) << (child ? "" : child.error().message());
    if (child)
      child_.emplace(std::move(*child));
  }
  int pid() const { return child_ ? child_->pid() : 0; }
  void stop() { child_.reset(); }

private:
  std::optional<ScopedChild> child_;
};

} // namespace fakes
