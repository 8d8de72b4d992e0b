// The application's build-time configuration assembled into the framework's context: identity,
// windows, security policy, plugin settings, the embedded front-end, the default window icon
// and the command authority.
#pragma once

#include "webview/app/config.hpp"

namespace desktop::context {

// The embedded front-end of this build.
extern const webview::EmbeddedAssetTable kFrontendAssets;

// Builds the context once, at start; a failed check is a programming error (a panic).
webview::Context generate_context(const webview::EmbeddedAssetTable& assets);

} // namespace desktop::context
