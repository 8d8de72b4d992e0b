// The progress of Houdini installer downloads and installs as the front-end receives it.
#pragma once

#include <expected>

#include "desktop/api/types/sidefx_build.hpp"
#include "desktop/utils/typed_events.hpp"

namespace desktop::commands {

// "side-fx-progress-event", sent directly: the caller gets the send error and drops it.
std::expected<void, EmitError> emit_side_fx_progress(const webview::AppHandle& app,
                                                     const SideFxProgressEvent& event);

} // namespace desktop::commands
