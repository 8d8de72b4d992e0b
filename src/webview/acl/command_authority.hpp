// The decision on every bridge call: which grants of the resolved allow-list match a caller,
// and whether a call may reach its handler at all.
#pragma once

#include "webview/acl/permissions.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace webview::acl {

// Who is calling: the labels come from the web view the message arrived on, and `local` says
// whether its page is served from the application's own embedded front-end.
struct CallerIdentity {
  std::string_view window_label;
  std::string_view webview_label;
  bool local = true;
  std::string_view url;
};

// The text a refused call fails with in the page.
std::string refusal_message(std::string_view command);

class CommandAuthority {
public:
  CommandAuthority(ManifestMap manifests, ResolvedAcl resolved);

  // The matching grants in stored order; empty when the command is denied, unknown, or no
  // grant matches the caller.
  std::vector<const CommandGrant*> resolve_access(std::string_view command,
                                                  const CallerIdentity& caller) const;

  struct Decision {
    bool allowed = false;
    std::vector<const CommandGrant*> grants;
  };
  // Framework commands, calls from pages that are not the application's own, and (with the
  // application-manifest flag) application commands are checked; the rest pass unchecked.
  Decision decide(std::string_view command, const CallerIdentity& caller) const;

  const ManifestMap& manifests() const { return manifests_; }
  const ResolvedAcl& resolved() const { return resolved_; }

private:
  ManifestMap manifests_;
  ResolvedAcl resolved_;
};

} // namespace webview::acl
