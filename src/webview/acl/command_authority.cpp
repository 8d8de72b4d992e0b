#include "webview/acl/command_authority.hpp"

namespace webview::acl {

std::string refusal_message(std::string_view command) {
  std::string out = "Command ";
  out += command;
  out += " not allowed by ACL";
  return out;
}

CommandAuthority::CommandAuthority(ManifestMap manifests, ResolvedAcl resolved)
    : manifests_(std::move(manifests)), resolved_(std::move(resolved)) {}

namespace {

bool context_matches(const CallContext& context, const CallerIdentity& caller) {
  if (context.kind == CallContext::Kind::Local)
    return caller.local;
  return !caller.local && context.url && context.url->matches(caller.url);
}

bool any_matches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  for (const auto& pattern : patterns) {
    if (pattern.matches(label))
      return true;
  }
  return false;
}

} // namespace

std::vector<const CommandGrant*>
CommandAuthority::resolve_access(std::string_view command, const CallerIdentity& caller) const {
  std::vector<const CommandGrant*> out;
  if (resolved_.denied.find(command) != resolved_.denied.end())
    return out;
  const auto it = resolved_.allowed.find(command);
  if (it == resolved_.allowed.end())
    return out;
  for (const auto& grant : it->second) {
    if (!context_matches(grant.context, caller))
      continue;
    if (any_matches(grant.webviews, caller.webview_label) ||
        any_matches(grant.windows, caller.window_label)) {
      out.push_back(&grant);
    }
  }
  return out;
}

CommandAuthority::Decision CommandAuthority::decide(std::string_view command,
                                                    const CallerIdentity& caller) const {
  Decision decision;
  decision.grants = resolve_access(command, caller);
  const bool checked = command.starts_with("plugin:") || !caller.local || resolved_.app_manifest;
  decision.allowed = !checked || !decision.grants.empty();
  return decision;
}

} // namespace webview::acl
