// What a project preparation tells the front-end while it runs ("preparation-progress-event"),
// and the record that notes a Houdini build this application installed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/records/launch_types.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::prepare {

// Where a preparation's events go; the front-end in the application, a recorder in tests.
using PreparationEvents = std::function<void(const PreparationProgressEvent&)>;

// Sends each event as "preparation-progress-event"; a failed send is logged and dropped.
// Without an application, events go nowhere.
PreparationEvents preparation_events_to(const webview::AppHandle* app);

void emit_preparation_progress(const PreparationEvents& events, std::string_view project_id,
                               PreparationPhase phase, std::string message,
                               std::optional<double> progress = std::nullopt,
                               std::optional<std::uint64_t> bytes_downloaded = std::nullopt,
                               std::optional<std::uint64_t> total_bytes = std::nullopt);

// Notes in `managed_houdini_installations` that this application installed the build
// (id "{version}_{platform}"); failures are logged, never returned.
void record_managed_installation(std::string_view version, std::string_view build_number,
                                 std::string_view platform);

} // namespace desktop::prepare
