// Stand-ins for the desktop's helper programs, first on PATH for the life of the object:
// "xdg-open" records each call, "xdg-mime" keeps the default handler of each MIME type in a
// file ("default" writes it, "query default" prints it). Every call is one line of
// `calls.log`: the program's name and its arguments, separated by tabs.
#pragma once

#include "fakes/scoped_env.hpp"
#include "fakes/test_time.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fakes {

class DesktopTools {
public:
  explicit DesktopTools(const std::filesystem::path& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_ / "bin");
    write_tool("xdg-open", "");
    write_tool("xdg-mime",
               "if [ \"$1\" = default ]; then mkdir -p \"$DIR/mime/$(dirname \"$3\")\"; "
               "printf '%s\\n' \"$2\" > \"$DIR/mime/$3\"; fi\n"
               "if [ \"$1\" = query ] && [ -f \"$DIR/mime/$3\" ]; then cat \"$DIR/mime/$3\"; fi\n");
    const char* path = std::getenv("PATH");
    env_.set("PATH", (dir_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
  }

  const std::filesystem::path& dir() const { return dir_; }

  // The recorded calls, each as its words. A tool writes its whole line in one append, so the
  // lines of tools running at once (the program's own calls beside a test's) never interleave;
  // a last line without its newline is still being written and is left out.
  std::vector<std::vector<std::string>> calls() const {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(dir_ / "calls.log");
    std::string line;
    while (std::getline(in, line)) {
      if (in.eof())
        break;
      std::vector<std::string> words;
      std::stringstream split(line);
      std::string word;
      while (std::getline(split, word, '\t'))
        words.push_back(word);
      out.push_back(words);
    }
    return out;
  }

  // Waits until at least `count` calls are recorded (xdg-open is not waited for by its
  // caller).
  bool wait_for_calls(std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    return fakes::eventually([&] { return calls().size() >= count; }, timeout);
  }

private:
  void write_tool(const std::string& name, const std::string& body) {
    const auto path = dir_ / "bin" / name;
    std::ofstream out(path);
    out << "#!/bin/sh\nDIR='" << dir_.string() << "'\n"
        << "line=$(basename \"$0\"); for a in \"$@\"; do line=\"$line$(printf '\\t%s' \"$a\")\"; "
           "done\nprintf '%s\\n' \"$line\" >> \"$DIR/calls.log\"\n"
        << body;
    out.close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  std::filesystem::path dir_;
  ScopedEnv env_;
};

} // namespace fakes
