// Completing a page's content security policy with the script hashes it is served with.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace webview {

// Adds the hashes to the "script-src" directive. When the policy has none, one is appended
// that starts from the "default-src" sources (what scripts fell back to before), so that the
// hashes narrow nothing the policy already allowed.
std::string complete_csp(std::string_view policy, std::span<const std::string_view> hashes);

} // namespace webview
