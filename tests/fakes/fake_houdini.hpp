// A fake Houdini installation for tests: the fake Houdini program copied (not linked) into
// `bin/houdini`, so that the process list shows that path as its executable, beside the fake
// `hotl` and `hython`. Its reports and bridge calls land in a folder of the test's choosing.
// Test programs that use it call bf_use_fake_houdini() in their CMakeLists.txt.
#pragma once

#include "fakes/test_time.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fakes {

class FakeHoudiniInstall {
public:
  // Makes `root`/bin with houdini, hotl and hython.
  explicit FakeHoudiniInstall(std::filesystem::path root) : root_(std::move(root)) {
    namespace fs = std::filesystem;
    const fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    const auto copy = [&](const fs::path& from, const std::string& name) {
      fs::copy_file(from, bin / name, fs::copy_options::overwrite_existing);
      fs::permissions(bin / name, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    };
    copy(BF_FAKE_HOUDINI, "houdini");
    const fs::path tools = BF_FAKE_HOUDINI_TOOLS;
    copy(tools / "hotl", "hotl");
    copy(tools / "hython", "hython");
    fs::create_directories(bin / "hython_stub");
    fs::copy_file(tools / "hython_stub" / "hou.py", bin / "hython_stub" / "hou.py",
                  fs::copy_options::overwrite_existing);
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path houdini() const { return root_ / "bin" / "houdini"; }
  std::filesystem::path hotl() const { return root_ / "bin" / "hotl"; }
  std::filesystem::path hython() const { return root_ / "bin" / "hython"; }

private:
  std::filesystem::path root_;
};

// The report the fake Houdini of `pid` wrote into `folder` (FAKE_HOUDINI_DIR), once it is
// there: {"pid", "argv", "env" (its BF_* and HOUDINI_* variables), "exe", "cwd"}.
inline std::optional<nlohmann::json>
fake_houdini_report(const std::filesystem::path& folder, int pid,
                    std::chrono::milliseconds wait = std::chrono::seconds(10)) {
  const auto path = folder / ("report-" + std::to_string(pid) + ".json");
  if (!fakes::eventually([&] { return std::filesystem::exists(path); }, wait,
                         std::chrono::milliseconds(20)))
    return std::nullopt;
  std::ifstream in(path);
  auto report = nlohmann::json::parse(in, nullptr, false);
  if (report.is_discarded())
    return std::nullopt;
  return report;
}

// The bridge requests the fake Houdini of `pid` received, oldest first.
inline std::vector<nlohmann::json> fake_houdini_rpc_log(const std::filesystem::path& folder,
                                                        int pid) {
  std::vector<nlohmann::json> requests;
  std::ifstream in(folder / ("rpc-" + std::to_string(pid) + ".log"));
  for (std::string line; std::getline(in, line);)
    requests.push_back(nlohmann::json::parse(line, nullptr, false));
  return requests;
}

} // namespace fakes
