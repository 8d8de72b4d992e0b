#include "desktop/teams/sync/sync_manager.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "base/log/log.hpp"

namespace desktop::teams::sync {
namespace {
constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sync";
// How long the program's end waits for a start or stop under way to let go of the control.
constexpr std::chrono::milliseconds kShutdownControlWait{1000};
} // namespace

std::chrono::seconds effective_interval(std::uint64_t interval_seconds) {
  return std::chrono::seconds(
      std::clamp(interval_seconds, kMinIntervalSeconds, kMaxIntervalSeconds));
}

// One loop: waiting on its timer, or running a pass. Timer jobs hold a share of it, so it
// outlives the manager's reference while a pass finishes.
struct SyncManager::Loop : std::enable_shared_from_this<Loop> {
  Loop(std::string org, std::chrono::seconds every, std::shared_ptr<const api::ApiClient> client,
       SyncEventSink sink, std::unique_ptr<PassTimer> pass_timer)
      : org_slug(std::move(org)), interval(every), api(std::move(client)), events(std::move(sink)),
        timer(std::move(pass_timer)) {}

  const std::string org_slug;
  const std::chrono::seconds interval;
  const std::shared_ptr<const api::ApiClient> api;
  const SyncEventSink events;
  const std::unique_ptr<PassTimer> timer;

  std::mutex mutex;
  std::condition_variable ended_changed;
  bool stop_requested = false;
  bool in_pass = false;
  bool ended = false;

  // Called with `mutex` held.
  void arm() {
    timer->start(interval, [self = shared_from_this()] { self->on_due(); });
  }
  void end(std::string_view how) {
    base::log::info(kTarget, "Background sync {} for org '{}'", how, org_slug);
    ended = true;
    ended_changed.notify_all();
  }

  void on_due() {
    {
      std::lock_guard lock(mutex);
      if (ended)
        return;
      if (stop_requested)
        return end("stopped");
      in_pass = true;
    }
    run_background_pass(*api, org_slug, events);
    std::lock_guard lock(mutex);
    in_pass = false;
    if (stop_requested)
      return end("cancelled");
    arm();
  }

  // Sets the stop flag and drops a pending wait; true when the loop has ended by then.
  bool request_stop(std::unique_lock<std::mutex>& lock) {
    (void)lock;
    stop_requested = true;
    if (!ended && !in_pass && timer->cancel())
      end("cancelled");
    return ended;
  }
};

SyncManager::SyncManager(std::shared_ptr<const api::ApiClient> api, PassTimerFactory timers)
    : api_(std::move(api)), timers_(std::move(timers)) {}

SyncManager::~SyncManager() {
  shutdown();
}

void SyncManager::start(std::string org_slug, std::uint64_t interval_seconds,
                        SyncEventSink events) {
  const auto control = control_.acquire();
  if (loop_) {
    std::unique_lock lock(loop_->mutex);
    loop_->request_stop(lock);
    loop_->ended_changed.wait(lock, [&] { return loop_->ended; });
  }
  if (interval_seconds == kManualOnlyInterval) {
    loop_.reset();
    base::log::info(kTarget, "Background sync off for org '{}' (manual only)", org_slug);
    return;
  }
  const auto interval = effective_interval(interval_seconds);
  auto loop =
      std::make_shared<Loop>(std::move(org_slug), interval, api_, std::move(events), timers_());
  base::log::info(kTarget, "Background sync started for org '{}' (interval: {}s)", loop->org_slug,
                  interval.count());
  {
    std::lock_guard lock(loop->mutex);
    loop->arm();
  }
  loop_ = std::move(loop);
}

void SyncManager::stop() {
  const auto control = control_.acquire();
  if (!loop_)
    return;
  {
    std::unique_lock lock(loop_->mutex);
    loop_->request_stop(lock);
    loop_->ended_changed.wait(lock, [&] { return loop_->ended; });
  }
  loop_.reset();
}

void SyncManager::shutdown() {
  // A start or stop holds the control until the pass it ends has finished, which a slow service
  // stretches to its calls' time-outs. The loop it ends stops by itself; a loop it starts then
  // waits on a timer that the ending program no longer fires.
  const auto control = control_.acquire_within(kShutdownControlWait);
  if (!control) {
    base::log::info(kTarget, "Background sync is being changed at exit; not waited for");
    return;
  }
  if (!loop_)
    return;
  {
    std::unique_lock lock(loop_->mutex);
    loop_->request_stop(lock);
  }
  loop_.reset();
}

bool SyncManager::running() const {
  const auto control = control_.acquire();
  if (!loop_)
    return false;
  std::lock_guard lock(loop_->mutex);
  return !loop_->ended;
}

} // namespace desktop::teams::sync
