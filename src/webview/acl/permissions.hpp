// The permission model of framework and plugin commands: per-module manifests of permissions
// and groups, and the resolved allow-list of grants that names which windows may call what.
#pragma once

#include "webview/acl/label_pattern.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace webview::acl {

// Allowed and denied scope values of a permission or module; each value is JSON text.
struct ScopeValues {
  std::optional<std::vector<std::string>> allow;
  std::optional<std::vector<std::string>> deny;
  bool operator==(const ScopeValues&) const = default;
};

struct CommandPermission {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  ScopeValues scope;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint32_t> version;
};

struct PermissionGroup {
  std::string identifier;
  std::string description;
  // A bare member names a permission or group of the same module; "module:id" names one of
  // another module ("core:app:default").
  std::vector<std::string> members;
};

struct ModuleManifest {
  PermissionGroup default_group;
  std::map<std::string, CommandPermission, std::less<>> permissions;
  std::map<std::string, PermissionGroup, std::less<>> groups;
  std::optional<std::string> global_scope_schema;
};

using ManifestMap = std::map<std::string, ModuleManifest, std::less<>>;

struct CallContext {
  enum class Kind { Local, Remote } kind = Kind::Local;
  // For remote contexts: the page URLs the grant applies to.
  std::optional<LabelPattern> url;
};

struct CommandGrant {
  CallContext context;
  std::vector<LabelPattern> windows;
  std::vector<LabelPattern> webviews;
  std::optional<std::uint64_t> scope_ref;
};

using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct ResolvedAcl {
  GrantMap allowed;
  GrantMap denied;
  std::map<std::uint64_t, ScopeValues> command_scopes;
  std::map<std::string, ScopeValues, std::less<>> global_scopes;
  // When on, the application's own commands are checked too.
  bool app_manifest = false;
};

} // namespace webview::acl
