// The background sync of one organization's team projects: a loop on timers that runs a pass
// every interval, the first one interval after its start. One loop runs at a time: a start ends
// the running loop first, for the same organization or another; signing out leaves it running.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/runtime/gate.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/teams/sync/background_pass.hpp"
#include "desktop/teams/sync/pass_timer.hpp"

namespace desktop::teams::sync {

inline constexpr std::uint64_t kDefaultIntervalSeconds = 60;
// The user syncs by hand only: no loop runs, and no pass happens in the background.
inline constexpr std::uint64_t kManualOnlyInterval = 0;
inline constexpr std::uint64_t kMinIntervalSeconds = 10;
// Ten years: far beyond any use, and far from overflowing a clock's arithmetic.
inline constexpr std::uint64_t kMaxIntervalSeconds = 10ull * 365 * 24 * 3600;

// The interval a loop waits: at least the floor, at most the cap.
std::chrono::seconds effective_interval(std::uint64_t interval_seconds);

class SyncManager {
public:
  SyncManager(std::shared_ptr<const api::ApiClient> api, PassTimerFactory timers);
  // Asks the loop to stop without waiting for a pass under way.
  ~SyncManager();
  SyncManager(const SyncManager&) = delete;
  SyncManager& operator=(const SyncManager&) = delete;

  // Ends the running loop (waiting for a pass under way to finish), then starts one for
  // `org_slug`, unless the interval is kManualOnlyInterval. Starts and stops are serialised
  // whole, so two starts never leave two loops.
  void start(std::string org_slug, std::uint64_t interval_seconds, SyncEventSink events);
  // Ends the running loop, if any: at once while it waits, after the pass while one runs.
  void stop();
  // The program is ending: the loop is told to stop and dropped, nothing is waited for. A start
  // or stop under way, which waits for its pass, is left to finish alone after a moment.
  void shutdown();

  bool running() const;

  struct Loop;

private:
  std::shared_ptr<const api::ApiClient> api_;
  PassTimerFactory timers_;
  // Starts, stops and the program's end pass it one at a time, in the order they come; the end
  // waits for it only a moment.
  mutable base::runtime::Gate control_;
  std::shared_ptr<Loop> loop_;
};

} // namespace desktop::teams::sync
