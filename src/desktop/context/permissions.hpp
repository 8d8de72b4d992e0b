// The permission manifests of the framework's command modules and the resolved allow-list:
// which window may call which "plugin:" command.
#pragma once

#include "webview/acl/acl_error.hpp"
#include "webview/acl/command_authority.hpp"

#include <expected>
#include <string>

namespace desktop::context {

// The 18 module manifests, keyed by module key.
webview::acl::ManifestMap module_manifests();

// The grants of the default groups of "core" and the seven granted plugins, to the windows
// "cropper" and "main" (and "logs" for subscribing to events and ending a subscription).
std::expected<webview::acl::ResolvedAcl, webview::acl::GrantError>
resolved_allow_list(const webview::acl::ManifestMap& manifests);

} // namespace desktop::context
