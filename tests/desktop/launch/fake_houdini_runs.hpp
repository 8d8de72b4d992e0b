// The fake Houdinis a launch flow started: found by the reports each writes under its process
// id, and ended when a test leaves them running.
#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace program_ui {

// The process ids of the fake Houdinis started so far (each writes a report named by it).
inline std::vector<int> fake_houdini_pids(const std::filesystem::path& reports) {
  std::vector<int> pids;
  for (const auto& entry : std::filesystem::directory_iterator(reports)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("report-") && name.ends_with(".json"))
      pids.push_back(std::stoi(name.substr(7)));
  }
  return pids;
}

// Ends the fake Houdinis of `install` a test left running.
inline void end_fake_houdinis(const std::filesystem::path& reports,
                              const std::filesystem::path& install) {
  for (const int pid : fake_houdini_pids(reports)) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (!ec && exe.string().starts_with(install.string()))
      ::kill(pid, SIGKILL);
  }
}

} // namespace program_ui
