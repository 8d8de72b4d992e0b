#include "webview/acl/manifest_builder.hpp"

#include <set>

namespace webview::acl {

std::string permission_name(std::string_view command) {
  std::string out(command);
  for (char& c : out) {
    if (c == '_')
      c = '-';
  }
  return out;
}

ModuleManifest standard_module(std::span<const std::string_view> commands,
                               std::span<const std::string_view> default_members) {
  ModuleManifest manifest;
  manifest.default_group.identifier = "default";
  for (const auto member : default_members)
    manifest.default_group.members.emplace_back(member);
  for (const auto command : commands) {
    CommandPermission allow;
    allow.identifier = "allow-" + permission_name(command);
    allow.allowed_commands.emplace_back(command);
    CommandPermission deny;
    deny.identifier = "deny-" + permission_name(command);
    deny.denied_commands.emplace_back(command);
    manifest.permissions.emplace(allow.identifier, std::move(allow));
    manifest.permissions.emplace(deny.identifier, std::move(deny));
  }
  return manifest;
}

std::string command_key(std::string_view module_key, std::string_view command) {
  if (module_key.starts_with("core:"))
    module_key.remove_prefix(5);
  std::string out = "plugin:";
  out += module_key;
  out += '|';
  out += command;
  return out;
}

namespace {

struct Walker {
  const ManifestMap& manifests;
  std::map<std::string, std::string, std::less<>> allowed; // command key -> module key
  std::set<std::string, std::less<>> seen_groups;
  std::map<std::string, ScopeValues, std::less<>> scopes;

  std::expected<void, GrantError> group(const std::string& module_key, const PermissionGroup& g) {
    if (!seen_groups.insert(module_key + ":" + g.identifier).second)
      return {};
    for (const auto& member : g.members) {
      std::string target_module = module_key;
      std::string id = member;
      if (const auto colon = member.rfind(':'); colon != std::string::npos) {
        target_module = member.substr(0, colon);
        id = member.substr(colon + 1);
      }
      if (auto r = reach(target_module, id); !r)
        return r;
    }
    return {};
  }

  std::expected<void, GrantError> reach(const std::string& module_key, const std::string& id) {
    const auto module = manifests.find(module_key);
    if (module == manifests.end())
      return std::unexpected(UnknownModule{module_key});
    const ModuleManifest& m = module->second;
    if (id == m.default_group.identifier)
      return group(module_key, m.default_group);
    if (const auto g = m.groups.find(id); g != m.groups.end())
      return group(module_key, g->second);
    const auto p = m.permissions.find(id);
    if (p == m.permissions.end()) {
      return std::unexpected(UnknownPermission{module_key + ":" + id});
    }
    for (const auto& command : p->second.allowed_commands) {
      allowed.emplace(command_key(module_key, command), module_key);
    }
    if (p->second.scope.allow || p->second.scope.deny) {
      std::string name = module_key.starts_with("core:") ? module_key.substr(5) : module_key;
      auto& scope = scopes[name];
      auto append = [](std::optional<std::vector<std::string>>& into,
                       const std::optional<std::vector<std::string>>& from) {
        if (!from)
          return;
        if (!into)
          into.emplace();
        into->insert(into->end(), from->begin(), from->end());
      };
      append(scope.allow, p->second.scope.allow);
      append(scope.deny, p->second.scope.deny);
    }
    return {};
  }
};

std::expected<std::vector<LabelPattern>, PatternError>
compile_all(const std::vector<std::string>& labels) {
  std::vector<LabelPattern> out;
  for (const auto& label : labels) {
    auto pattern = LabelPattern::compile(label);
    if (!pattern)
      return std::unexpected(pattern.error());
    out.push_back(std::move(*pattern));
  }
  return out;
}

} // namespace

std::expected<ResolvedAcl, GrantError> resolve_grants(const ManifestMap& manifests,
                                                      const GrantRule& rule) {
  Walker walker{manifests, {}, {}, {}};
  for (const auto& module : rule.granted_modules) {
    if (auto r = walker.reach(module, "default"); !r)
      return std::unexpected(r.error());
  }
  ResolvedAcl resolved;
  for (const auto& [key, module] : walker.allowed) {
    std::vector<std::string> labels = rule.windows;
    if (const auto extra = rule.extra_windows.find(key); extra != rule.extra_windows.end()) {
      labels.insert(labels.end(), extra->second.begin(), extra->second.end());
    }
    auto windows = compile_all(labels);
    if (!windows)
      return std::unexpected(BadWindowPattern{windows.error()});
    CommandGrant grant;
    grant.windows = std::move(*windows);
    resolved.allowed[key].push_back(std::move(grant));
  }
  resolved.global_scopes = std::move(walker.scopes);
  return resolved;
}

} // namespace webview::acl
