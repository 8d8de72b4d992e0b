#include "desktop/session/watcher/watch_plan.hpp"

#include <fmt/format.h>

#include <system_error>
#include <thread>

#include "desktop/session/watcher/forward.hpp"
#include "desktop/session/watcher/reverse.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"
#include "platform/thread_name.hpp"

namespace desktop::session {
namespace {

AppError internal_error(std::string message) {
  return AppError{ErrorCode::InternalError, std::move(message), std::nullopt, std::nullopt};
}

} // namespace

std::optional<std::filesystem::path> hotl_path(const std::filesystem::path& installation) {
  const auto tool =
      installation / "bin" / ("hotl" + std::string(platform::host().executable_suffix));
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(tool, error)))
    return std::nullopt;
  return tool;
}

std::expected<WatcherHandle, AppError> start_session_watchers(const SessionContext& context,
                                                              const std::vector<WatchPlan>& plans) {
  WatcherHandle handle;
  for (const auto& plan : plans) {
    auto tracker = std::make_shared<RecentWrites>();
    for (const bool forward : {true, false}) {
      auto stop = platform::fs::StopSignal::create();
      const char* what = forward ? "spawn forward watcher thread" : "spawn reverse watcher thread";
      if (!stop)
        return std::unexpected(
            internal_error(fmt::format("{}: {}", what, platform::os_error_text(stop.error()))));
      std::shared_ptr<const platform::fs::StopSignal> signal = *stop;
      try {
        std::thread thread([context, signal, plan, tracker, forward] {
          platform::set_current_thread_name((forward ? "bf-watcher-fwd-" : "bf-watcher-rev-") +
                                            plan.session_id);
          if (forward)
            forward_watcher_thread(context, signal, plan, tracker);
          else
            reverse_watcher_thread(signal, plan, tracker);
        });
        handle.add([signal] { signal->raise(); }, std::move(thread));
      } catch (const std::system_error& error) {
        return std::unexpected(internal_error(fmt::format("{}: {}", what, error.what())));
      }
    }
  }
  return handle;
}

} // namespace desktop::session
