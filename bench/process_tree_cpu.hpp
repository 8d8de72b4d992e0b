// The CPU a piece of work costs when part of it runs in processes nobody waits for while it
// runs, as a web view's own processes: this process's threads, the children it has waited for,
// and every descendant still running with the children those have waited for.
#pragma once

#include "two_cores.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

namespace detail {

struct ProcessTimes {
  pid_t parent = 0;
  double cpu = 0; // its own threads and the children it has waited for
};

// From /proc/PID/stat: the fields after the command's closing parenthesis.
inline bool read_process_times(pid_t pid, ProcessTimes& out) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos)
    return false;
  std::istringstream fields(text.substr(close + 2));
  std::vector<std::string> f;
  for (std::string word; fields >> word;)
    f.push_back(word);
  // state ppid ... utime (12th after the parenthesis) stime cutime cstime
  if (f.size() < 15)
    return false;
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  out.parent = static_cast<pid_t>(std::atol(f[1].c_str()));
  out.cpu = (std::atof(f[11].c_str()) + std::atof(f[12].c_str()) + std::atof(f[13].c_str()) +
             std::atof(f[14].c_str())) /
            tick;
  return true;
}

} // namespace detail

inline double process_tree_cpu_seconds() {
  double total = cpu_seconds_so_far();
  std::map<pid_t, detail::ProcessTimes> processes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    detail::ProcessTimes times;
    if (detail::read_process_times(static_cast<pid_t>(std::atol(name.c_str())), times))
      processes[static_cast<pid_t>(std::atol(name.c_str()))] = times;
  }
  const pid_t self_pid = ::getpid();
  for (const auto& [pid, times] : processes) {
    // A descendant: its line of parents reaches this process.
    for (pid_t up = times.parent; up > 1;) {
      if (up == self_pid) {
        total += times.cpu;
        break;
      }
      const auto found = processes.find(up);
      if (found == processes.end())
        break;
      up = found->second.parent;
    }
  }
  return total;
}

} // namespace bench
