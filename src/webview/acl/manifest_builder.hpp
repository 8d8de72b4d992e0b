// Builds module manifests by the permission identifier rule and resolves granted default
// groups into the allowed-command map, so that build-time permission data is written once,
// as lists of command names.
#pragma once

#include "webview/acl/acl_error.hpp"
#include "webview/acl/permissions.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace webview::acl {

// "register_listener" -> "register-listener".
std::string permission_name(std::string_view command);

// A manifest with "allow-C" and "deny-C" for every command C, and a default group of the
// given members (in their order) with identifier "default" and an empty description.
ModuleManifest standard_module(std::span<const std::string_view> commands,
                               std::span<const std::string_view> default_members);

// "plugin:" + module without a leading "core:" + "|" + command.
std::string command_key(std::string_view module_key, std::string_view command);

struct GrantRule {
  // Modules whose default group is granted ("core" reaches the core modules through its own
  // default group's members).
  std::vector<std::string> granted_modules;
  // Window labels granted every resolved command, in stored order.
  std::vector<std::string> windows;
  // Extra window labels for single command keys, stored after `windows`.
  std::map<std::string, std::vector<std::string>, std::less<>> extra_windows;
};

// Walks the granted default groups and gives one local grant per allowed command, keyed by
// command key; scopes of reached permissions become global scopes of their module. Fails on
// an unknown member or a label that does not compile.
std::expected<ResolvedAcl, GrantError> resolve_grants(const ManifestMap& manifests,
                                                      const GrantRule& rule);

} // namespace webview::acl
