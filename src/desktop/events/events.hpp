// The program's emit operation: `emit_event` never fails its caller; a failed send is logged
// as a warning and the work that emitted goes on. The named emits of each payload sit beside
// their payload record (emit_script_finished, emit_session_changed, ...).
#pragma once

#include <cstdint>
#include <string_view>

#include "desktop/events/emit.hpp"

namespace desktop::events {

// Logs "Failed to emit '{}' event: {}" under the events module.
void log_emit_failure(std::string_view event, const EmitError& error);

template <RegisteredEvent Payload> void emit_event(const webview::AppHandle& app, Payload payload) {
  if (auto sent = emit_typed_event(app, payload); !sent)
    log_emit_failure(EventName<Payload>::value, sent.error());
}

// "upload-progress-event".
void emit_upload_progress(const webview::AppHandle& app, std::uint64_t sent_bytes,
                          std::uint64_t total_bytes);

} // namespace desktop::events
