// The script injected at document start into every page of a web view: the page's
// `window.__BF_BRIDGE__` with invoke, event listening and emitting, and the receiver of
// native messages.
#pragma once

#include <string>
#include <string_view>

namespace webview {

// Name of the script message channel the bridge posts calls on.
inline constexpr std::string_view kBridgeChannel = "bf";

std::string bridge_script(std::string_view window_label, std::string_view webview_label);

} // namespace webview
