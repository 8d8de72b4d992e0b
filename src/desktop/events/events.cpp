#include "desktop/events/events.hpp"

#include "base/log/log.hpp"
#include "desktop/events/upload_progress.hpp"

namespace desktop::events {

namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::utils::events";

} // namespace

void log_emit_failure(std::string_view event, const EmitError& error) {
  base::log::warn(kTarget, "Failed to emit '{}' event: {}", event, error.message());
}

void emit_upload_progress(const webview::AppHandle& app, std::uint64_t sent_bytes,
                          std::uint64_t total_bytes) {
  emit_event(app, UploadProgressEvent{sent_bytes, total_bytes});
}

} // namespace desktop::events
