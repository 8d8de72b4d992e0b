#include "desktop/commands/sidefx/progress.hpp"

#include "desktop/utils/emit.hpp"

namespace desktop::commands {

std::expected<void, EmitError> emit_side_fx_progress(const webview::AppHandle& app,
                                                     const SideFxProgressEvent& event) {
  return emit_typed_event(app, event);
}

} // namespace desktop::commands
