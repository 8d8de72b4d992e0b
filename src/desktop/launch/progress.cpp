#include "desktop/launch/progress.hpp"

#include <fmt/core.h>

#include "desktop/events/events.hpp"

namespace desktop::launch {

void emit_launch_progress(const webview::AppHandle* app, std::string_view project_id,
                          LaunchPhase phase, std::string_view message) {
  if (app == nullptr)
    return;
  events::emit_event(*app,
                     LaunchProgressEvent{std::string(project_id), phase, std::string(message)});
}

std::string installing_packages_message(std::uint64_t count) {
  return fmt::format("Installing {} package{}...", count, count == 1 ? "" : "s");
}

} // namespace desktop::launch
