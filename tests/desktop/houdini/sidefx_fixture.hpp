// A signed-in application against the fake cloud service with SideFX's routes, a download
// manager and a recorder of the progress reports.
#pragma once

#include "desktop/api/cloud_fixture.hpp"
#include "desktop/houdini/download_manager.hpp"
#include "desktop/houdini/progress.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/scoped_env.hpp"

#include <fmt/core.h>

#include <mutex>
#include <string>
#include <vector>

namespace desktop::testing {

class SideFxTest : public CloudTest {
protected:
  SideFxTest() { sign_in(); }

  // Every report as "phase progress bytes/total message".
  houdini::SideFxProgressSink recorder(std::string id = "op") {
    return houdini::SideFxProgressSink(std::move(id), [this](const SideFxProgressEvent& e) {
      std::lock_guard lock(mutex_);
      reports_.push_back(fmt::format("{}:{} {} {}/{} {}", e.download_id, e.phase, e.progress,
                                     e.bytes_downloaded, e.total_bytes, e.message.value_or("-")));
    });
  }
  std::vector<std::string> reports() {
    std::lock_guard lock(mutex_);
    return reports_;
  }
  void clear_reports() {
    std::lock_guard lock(mutex_);
    reports_.clear();
  }
  std::filesystem::path downloads() const { return home.path() / ".brackenfold" / "downloads"; }

  fakes::FakeSideFx sidefx{cloud};
  houdini::SideFxDownloadManager manager;
  fakes::ScopedEnv env;

private:
  std::mutex mutex_;
  std::vector<std::string> reports_;
};

} // namespace desktop::testing
