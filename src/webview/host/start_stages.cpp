#include "webview/host/start_stages.hpp"

#include "base/log/log.hpp"

#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace webview {
namespace {

using Clock = std::chrono::steady_clock;

struct Stages {
  std::mutex mutex;
  std::optional<Clock::time_point> zero;
  std::string target;
  std::set<std::string, std::less<>> noted;
  // Stages noted before the program's logger was installed, written out with the next one after.
  std::vector<std::string> early;
};

Stages& stages() {
  static Stages kept;
  return kept;
}

} // namespace

void start_stage_clock(std::string_view target) {
  auto& s = stages();
  std::lock_guard lock(s.mutex);
  if (s.zero)
    return;
  s.zero = Clock::now();
  s.target = target;
}

void note_start_stage(std::string_view label, std::string_view stage) {
  auto& s = stages();
  std::lock_guard lock(s.mutex);
  if (!s.zero)
    return;
  std::string key = std::string(label) + "\n" + std::string(stage);
  if (!s.noted.insert(std::move(key)).second)
    return;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - *s.zero).count();
  std::string line = fmt::format("{}: {} at {:.1f} ms", label, stage, ms);
  if (!base::log::has_logger()) {
    s.early.push_back(std::move(line));
    return;
  }
  for (const auto& before : std::exchange(s.early, {}))
    base::log::debug(s.target, "{}", before);
  base::log::debug(s.target, "{}", line);
}

} // namespace webview
