// Package indexes held in real git repositories: a bare repository in a folder of the test's
// own, filled through a working copy (files written, committed, pushed), reached by a file://
// URL. And a log of the git runs a test's code makes: a `git` earlier on PATH that notes its
// arguments and hands over to the real one.
#pragma once

#include "fakes/run_program.hpp"
#include "platform/process/program_search.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fakes {

// Runs git with the arguments in `dir`; true when it succeeded.
inline bool git(const std::filesystem::path& dir, std::vector<std::string> args) {
  std::vector<std::string> all = {"-c", "user.name=Index Maker",   "-c", "user.email=index@example",
                                  "-c", "init.defaultBranch=main", "-c", "commit.gpgsign=false"};
  all.insert(all.end(), args.begin(), args.end());
  return run_to_end({.program = "git",
                     .args = std::move(all),
                     .working_dir = dir,
                     .extra_env = {{"BF_GIT_RUN_LOG_SKIP", "1"}}});
}

class GitIndex {
public:
  // Makes `folder`/index.git (bare) and `folder`/work, with config.json committed and pushed.
  explicit GitIndex(const std::filesystem::path& folder)
      : bare_(folder / "index.git"), work_(folder / "work") {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(bare_);
    std::filesystem::create_directories(work_);
    EXPECT_TRUE(git(bare_, {"init", "-q", "--bare"}));
    EXPECT_TRUE(git(work_, {"init", "-q"}));
    EXPECT_TRUE(git(work_, {"remote", "add", "origin", bare_.string()}));
    write("config.json", R"({"dl":"https://dl.example"})");
    publish("index");
  }

  std::string url() const { return "file://" + bare_.string(); }
  const std::filesystem::path& work() const { return work_; }

  // Writes a file of the working copy (folders made as needed).
  void write(const std::filesystem::path& relative, const std::string& text) {
    const auto path = work_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Commits everything and pushes it to the bare repository.
  void publish(const std::string& message) {
    EXPECT_TRUE(git(work_, {"add", "-A"}));
    EXPECT_TRUE(git(work_, {"commit", "-q", "--allow-empty", "-m", message}));
    EXPECT_TRUE(git(work_, {"push", "-q", "origin", "HEAD:refs/heads/main"}));
  }

private:
  std::filesystem::path bare_;
  std::filesystem::path work_;
};

// Puts a `git` first on PATH for the life of the object that appends its arguments, one run
// a line, to a log file and then runs the real git. The runs that fill a GitIndex are not
// logged.
class GitRunLog {
public:
  explicit GitRunLog(const std::filesystem::path& folder) : log_(folder / "git-runs.log") {
    std::filesystem::create_directories(folder / "bin");
    const auto real = real_git();
    EXPECT_TRUE(real) << "git is not on PATH";
    const auto script = folder / "bin" / "git";
    std::ofstream(script) << "#!/bin/sh\n[ -n \"$BF_GIT_RUN_LOG_SKIP\" ] || echo \"$*\" >> '"
                          << log_.string() << "'\nexec '" << (real ? real->string() : "git")
                          << "' \"$@\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::ofstream(log_, std::ios::trunc).flush();
    if (const char* path = std::getenv("PATH"))
      old_path_ = path;
    ::setenv("PATH", ((folder / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  ~GitRunLog() { ::setenv("PATH", old_path_.c_str(), 1); }
  GitRunLog(const GitRunLog&) = delete;
  GitRunLog& operator=(const GitRunLog&) = delete;

  // The runs so far, each its arguments joined by spaces.
  std::vector<std::string> runs() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

private:
  static std::optional<std::filesystem::path> real_git() {
    const char* path = std::getenv("PATH");
    for (const auto& candidate : platform::path_search_candidates("git", {path ? path : ""}, ':')) {
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error))
        return candidate;
    }
    return std::nullopt;
  }

  std::filesystem::path log_;
  std::string old_path_;
};

} // namespace fakes
