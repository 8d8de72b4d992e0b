// The state the build console replays: the current dev build's start, lines, outcome and the
// error of the launch after it, each event numbered from one counter shared by all builds; and
// the per-project build profile ("release" or "debug") dev launches compile with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/launch/dev_build_events.hpp"
#include "desktop/records/app_error.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::launch {

inline constexpr std::string_view kDevBuildTarget =
    "brackenfold_desktop_lib::commands::project::launch::dev_build";

// Managed state: one build at a time is kept, the newest lines of it up to a bound.
class DevBuildBuffer {
public:
  static constexpr std::size_t kMaxLines = 50'000;

  std::uint32_t next_seq();
  void begin(const DevBuildStart& start);
  void append(DevBuildLine line);
  void set_outcome(const DevBuildOutcome& outcome);
  void set_launch_error(const DevBuildLaunchError& error);
  DevBuildSnapshot snapshot() const;

private:
  mutable std::mutex mutex_;
  std::uint32_t seq_ = 0;
  std::optional<DevBuildStart> start_;
  std::deque<DevBuildLine> lines_;
  std::uint64_t dropped_ = 0;
  std::optional<DevBuildOutcome> outcome_;
  std::optional<DevBuildLaunchError> launch_error_;
};

// The open build log of one build.
struct BuildLog {
  std::filesystem::path path;
  std::FILE* file = nullptr;
  BuildLog() = default;
  BuildLog(const BuildLog&) = delete;
  BuildLog& operator=(const BuildLog&) = delete;
  ~BuildLog();
};

// Where a build reports: the application's windows (none in tools and tests without one) and
// its buffer.
struct DevBuildReporter {
  const webview::AppHandle* app = nullptr;
  DevBuildBuffer* buffer = nullptr;

  std::uint32_t next_seq() const;
  // A fresh buffer generation and "dev-build-start".
  void begin(std::uint64_t packages, const std::string& profile) const;
  // The line into the log, the buffer and "dev-build-line". The log is written through its
  // stream's buffer: `flush` hands it to the file, at the latest before a wait for more output.
  void line(BuildLog& log, std::string_view stream, std::string text) const;
  void flush(BuildLog& log) const;
  // The trailer, the outcome into the buffer and "dev-build-outcome".
  DevBuildOutcome finish(BuildLog& log, std::uint64_t packages_built,
                         std::optional<std::string> failed_package, bool success) const;
  void launch_error(std::string message) const;
};

// The reporter of the running application.
DevBuildReporter dev_build_reporter(const webview::AppHandle* app);

// "debug" when the project's stored profile is exactly that, else "release"; never fails.
std::string get_dev_build_profile(std::string_view project_id);

// Stores "release" or "debug" as the project's profile; any other is a validation_error.
std::expected<void, AppError> store_dev_build_profile(const std::string& project_id,
                                                      const std::string& profile);
// The ids of the projects whose stored profile is "debug".
std::expected<std::vector<std::string>, AppError> debug_build_project_ids();

} // namespace desktop::launch
