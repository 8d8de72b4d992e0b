// What a launch and a project preparation report: the launch result and the progress events with
// their phases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop {

struct LaunchResult {
  bool success = false;
  std::optional<std::uint32_t> process_id;
  std::optional<std::string> error;
  std::optional<std::string> log_path;
  std::optional<std::string> report_path;
  // Present when the registries could not be asked and the launch went on with these packages'
  // installed versions ("{name}@{version}").
  std::optional<std::vector<std::string>> kept_installed_packages;
};

enum class LaunchPhase { Syncing, Building, Preparing, Resolving, Launching, Complete };

enum class PreparationPhase {
  Checking,
  FetchingBuilds,
  Downloading,
  Verifying,
  InstallingHoudini,
  SyncingPackages,
  Complete
};

struct LaunchProgressEvent {
  std::string project_id;
  LaunchPhase phase = LaunchPhase::Syncing;
  std::string message;
};

// The three optional keys are left out of the JSON when they have no value.
struct PreparationProgressEvent {
  std::string project_id;
  PreparationPhase phase = PreparationPhase::Checking;
  std::string message;
  std::optional<double> progress;
  std::optional<std::uint64_t> bytes_downloaded;
  std::optional<std::uint64_t> total_bytes;
};

const base::codec::RecordDesc& describe(base::codec::Tag<LaunchResult>);
const base::codec::EnumDesc& describe(base::codec::Tag<LaunchPhase>);
const base::codec::EnumDesc& describe(base::codec::Tag<PreparationPhase>);
const base::codec::RecordDesc& describe(base::codec::Tag<LaunchProgressEvent>);
const base::codec::RecordDesc& describe(base::codec::Tag<PreparationProgressEvent>);

} // namespace desktop
