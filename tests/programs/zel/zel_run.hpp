// Runs the real `zel` for a test: its exit status and what it wrote to each stream.
#pragma once

#include "platform/process/captured_output.hpp"
#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel_test {

struct ZelRun {
  int code = -1;
  std::string out;
  std::string err;
};

inline ZelRun run_zel(std::vector<std::string> args, const std::filesystem::path& cwd = {}) {
  platform::SpawnOptions options;
  options.program = BF_ZEL;
  options.args = std::move(args);
  options.working_dir = cwd;
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  EXPECT_TRUE(child) << (child ? "" : child.error().message());
  if (!child)
    return {};
  auto output = platform::wait_with_output(*child);
  EXPECT_TRUE(output);
  if (!output)
    return {};
  return {output->status.code, std::move(output->out), std::move(output->err)};
}

} // namespace zel_test
