// One pass of the background shared-project sync: the cheap version list first, and only when a
// stamp is new or differs, the full project list written into the cache, then the front-end
// told which projects changed. The pass installs nothing: where a cached project's package
// selection changed on the server, it says so, and prepare or launch install the packages.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/teams/sync/sync_types.hpp"

namespace desktop::teams::sync {

// Where the pass's two events go.
struct SyncEventSink {
  std::function<void(const SharedProjectUpdatedEvent&)> updated;
  std::function<void(const PackageSyncProgressEvent&)> progress;
};

// The progress status and message of a project whose packages changed on the server.
inline constexpr std::string_view kPackagesChangedStatus = "changed";
inline constexpr std::string_view kPackagesChangedMessage =
    "Packages changed on the server; prepare or launch to install them";

struct PassOutcome {
  // The ids whose version was new or differed, in the service's order; empty when nothing
  // changed or the pass ended early.
  std::vector<std::string> changed;
  bool cached = false; // the fetched list was written into the cache
};

// Never fails: every failure is a warning and ends the pass.
PassOutcome run_background_pass(const api::ApiClient& api, std::string_view org_slug,
                                const SyncEventSink& events);

} // namespace desktop::teams::sync
