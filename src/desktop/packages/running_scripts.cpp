#include "desktop/packages/running_scripts.hpp"

#include <fmt/format.h>

#include <chrono>

namespace desktop::packages {

std::string RunningScripts::next_run_id(std::string_view prefix) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
  std::lock_guard lock(mutex_);
  return fmt::format("{}{}.{}", prefix, millis, ++sequence_);
}

void RunningScripts::insert(const std::string& run_id, Process process) {
  std::lock_guard lock(mutex_);
  runs_[run_id] = std::move(process);
}

RunningScripts::Process RunningScripts::find(const std::string& run_id) {
  std::lock_guard lock(mutex_);
  const auto found = runs_.find(run_id);
  return found == runs_.end() ? nullptr : found->second;
}

bool RunningScripts::remove(const std::string& run_id, const Process& process) {
  std::lock_guard lock(mutex_);
  const auto found = runs_.find(run_id);
  if (found == runs_.end() || found->second != process)
    return false;
  runs_.erase(found);
  return true;
}

std::size_t RunningScripts::cancel(
    std::string_view prefix,
    const std::function<void(const std::string&, const std::string&)>& on_failure) {
  std::lock_guard lock(mutex_);
  std::size_t matched = 0;
  for (auto it = runs_.lower_bound(std::string(prefix));
       it != runs_.end() && std::string_view(it->first).starts_with(prefix);) {
    const std::string run_id = it->first;
    Process process = std::move(it->second);
    it = runs_.erase(it);
    ++matched;
    if (auto killed = process->kill_group(); !killed) {
      on_failure(run_id, killed.error().message());
      continue;
    }
    if (auto waited = process->wait(); !waited)
      on_failure(run_id, waited.error().message());
  }
  return matched;
}

std::optional<std::int32_t> wait_for_run(RunningScripts& scripts, const std::string& run_id) {
  RunningScripts::Process process = scripts.find(run_id);
  if (!process)
    return std::nullopt;
  auto status = process->wait();
  const bool still_registered = scripts.remove(run_id, process);
  if (!still_registered || !status || status->signal())
    return std::nullopt;
  return status->code;
}

} // namespace desktop::packages
