// Dev builds: the prepack steps of every package a project takes from a developer's workspace,
// run one after another with their output streamed to the build console and a build log. A
// step that fails is a result (`success` false), never an error.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/launch/dev_build_state.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/houdini_installation.hpp"

namespace desktop::launch {

// The setting that bounds one prepack step, in seconds; a step still running then is ended.
inline constexpr std::string_view kDevBuildTimeoutKey = "dev_build_timeout_secs";
inline constexpr std::chrono::seconds kDefaultDevBuildTimeout{600};

// The major versions of the valid installations, ascending and once each ("20", "21").
std::vector<std::string> installed_houdini_majors(std::span<const HoudiniInstallation> installs);

// `logs/build/build-{id}.log` (the earlier one moved to `build-{id}.previous.log`), opened for
// appending with its header written.
std::expected<void, AppError> open_build_log(BuildLog& log, std::string_view project_id,
                                             std::string_view profile);

// Splits a stream into lines at LF (a CR before it dropped; a last line without LF kept),
// each made valid UTF-8 with replacement characters.
class LineSplitter {
public:
  template <class Emit> void feed(std::string_view bytes, Emit&& emit) {
    pending_.append(bytes);
    std::size_t start = 0;
    for (auto lf = pending_.find('\n'); lf != std::string::npos; lf = pending_.find('\n', start)) {
      emit(finish(std::string_view(pending_).substr(start, lf - start)));
      start = lf + 1;
    }
    pending_.erase(0, start);
  }
  template <class Emit> void end(Emit&& emit) {
    if (!pending_.empty())
      emit(finish(pending_));
    pending_.clear();
  }

private:
  static std::string finish(std::string_view line);
  std::string pending_;
};

// The build, for `build_dev_packages`, a dev launch and a headless run with dev packages.
std::expected<DevBuildOutcome, AppError> build_dev_packages(const DevBuildReporter& reporter,
                                                            const std::string& project_id,
                                                            const std::string& profile);

} // namespace desktop::launch
