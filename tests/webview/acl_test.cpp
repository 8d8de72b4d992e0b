#include "test_support.hpp"

#include "webview/acl/command_authority.hpp"
#include "webview/acl/label_pattern.hpp"

namespace acl_test {

using namespace webview::acl;

TEST(LabelPattern, MatchesShellGlobs) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main ", false},
      {"ma*", "main", true},
      {"*", "", true},
      {"*", "a/b", false},
      {"**", "a/b", true},
      {"m?in", "main", true},
      {"m?in", "min", false},
      {"[cm]ain", "cain", true},
      {"[!cm]ain", "main", false},
      {"log[a-z]", "logs", true},
      {"log[a-z]", "log1", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
  };
  for (const auto& c : cases) {
    auto pattern = LabelPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << c.pattern;
    EXPECT_EQ(pattern->matches(c.text), c.match) << c.pattern << " vs " << c.text;
  }
}

TEST(LabelPattern, RefusesUnclosedSetsAndBackwardRanges) {
  const auto unclosed = LabelPattern::compile("[abc");
  ASSERT_FALSE(unclosed);
  EXPECT_TRUE(unclosed.error().is<UnclosedSet>());
  EXPECT_EQ(unclosed.error().message(), "unclosed character set in pattern '[abc'");
  const auto backward = LabelPattern::compile("log[z-a]");
  ASSERT_FALSE(backward);
  EXPECT_EQ(backward.error().message(), "invalid range in pattern 'log[z-a]'");
}

TEST(Manifest, PermissionRuleGivesAllowAndDenyPerCommand) {
  constexpr std::array<std::string_view, 2> cmds{"register_listener",
                                                 "set_visible_on_all_workspaces"};
  constexpr std::array<std::string_view, 1> def{"allow-register-listener"};
  const auto m = standard_module(cmds, def);
  ASSERT_EQ(m.permissions.size(), 4u);
  const auto& allow = m.permissions.at("allow-set-visible-on-all-workspaces");
  EXPECT_EQ(allow.allowed_commands, std::vector<std::string>{"set_visible_on_all_workspaces"});
  EXPECT_TRUE(allow.denied_commands.empty());
  const auto& deny = m.permissions.at("deny-register-listener");
  EXPECT_TRUE(deny.allowed_commands.empty());
  EXPECT_EQ(deny.denied_commands, std::vector<std::string>{"register_listener"});
  EXPECT_EQ(m.default_group.identifier, "default");
  EXPECT_EQ(m.default_group.description, "");
  EXPECT_EQ(command_key("core:app", "version"), "plugin:app|version");
  EXPECT_EQ(command_key("deep-link", "get_current"), "plugin:deep-link|get_current");
}

TEST(Manifest, ResolvingFailsOnUnknownMembersAndBadWindowLabels) {
  constexpr std::array<std::string_view, 1> log_cmds{"log"};
  constexpr std::array<std::string_view, 1> log_default{"allow-log"};
  struct Case {
    std::string_view member;
    std::vector<std::string> windows;
    std::string message;
  };
  const Case cases[] = {
      {"core:nothing:default", {"main"}, "unknown module 'core:nothing'"},
      {"log:allow-nothing", {"main"}, "unknown permission 'log:allow-nothing'"},
      {"log:default", {"main", "[ma"}, "unclosed character set in pattern '[ma'"},
  };
  for (const auto& c : cases) {
    ManifestMap m;
    const std::array<std::string_view, 1> members{c.member};
    m["core"] = standard_module({}, members);
    m["log"] = standard_module(log_cmds, log_default);
    GrantRule rule;
    rule.granted_modules = {"core"};
    rule.windows = c.windows;
    const auto resolved = resolve_grants(m, rule);
    ASSERT_FALSE(resolved.has_value()) << c.member;
    EXPECT_EQ(resolved.error().message(), c.message);
  }
}

TEST(CommandAuthority, DecidesByWindowOriginAndExactIdentifier) {
  const auto authority = webview_test::test_authority();
  struct Case {
    const char* command;
    const char* window;
    bool local;
    bool allowed;
  } cases[] = {
      {"plugin:app|version", "main", true, true},
      {"plugin:app|version", "cropper", true, true},
      {"plugin:app|version", "logs", true, false},
      {"plugin:app|app_hide", "main", true, false}, // in the module, not in its default group
      {"plugin:log|log", "main", true, false},      // module present, never granted
      {"plugin:event|listen", "logs", true, true},
      {"plugin:event|unlisten", "logs", true, true},
      {"plugin:event|emit", "logs", true, false},
      {"plugin:window|title", "main", true, true},
      {"plugin:window|set_title", "main", true, false},
      {"plugin:window|title", "other", true, false},
      {"plugin:App|version", "main", true, false},  // letter case differs
      {"plugin:app|version ", "main", true, false}, // trailing blank
      {"plugin:nowhere|thing", "main", true, false},
      {"plugin:app", "main", true, false},
      {"plugin:app|version", "main", false, false}, // a page that is not ours
      {"read_app_log", "logs", true, true},         // application commands pass unchecked
      {"read_app_log", "anything", true, true},
      {"read_app_log", "main", false, false}, // ... unless the page is not ours
  };
  for (const auto& c : cases) {
    const CallerIdentity caller{c.window, c.window, c.local, "https://example.com/"};
    EXPECT_EQ(authority->decide(c.command, caller).allowed, c.allowed)
        << c.command << " from " << c.window << (c.local ? "" : " (remote)");
  }
  EXPECT_EQ(refusal_message("plugin:app|app_hide"),
            "Command plugin:app|app_hide not allowed by ACL");
}

TEST(CommandAuthority, StoresOneLocalGrantPerGrantedCommand) {
  const auto authority = webview_test::test_authority();
  const auto& allowed = authority->resolved().allowed;
  std::vector<std::string> keys;
  for (const auto& [key, grants] : allowed)
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "plugin:app|name", "plugin:app|version", "plugin:event|emit",
                      "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
                      "plugin:webview|get_all_webviews", "plugin:webview|webview_size",
                      "plugin:window|current_monitor", "plugin:window|get_all_windows",
                      "plugin:window|internal_toggle_maximize", "plugin:window|is_decorated",
                      "plugin:window|is_maximized", "plugin:window|is_visible",
                      "plugin:window|monitor_from_point", "plugin:window|primary_monitor",
                      "plugin:window|title"}));
  const auto& listen = allowed.at("plugin:event|listen").front();
  ASSERT_EQ(listen.windows.size(), 3u);
  EXPECT_EQ(listen.windows[0].text(), "cropper");
  EXPECT_EQ(listen.windows[1].text(), "main");
  EXPECT_EQ(listen.windows[2].text(), "logs");
  EXPECT_EQ(listen.context.kind, CallContext::Kind::Local);
  EXPECT_FALSE(listen.scope_ref.has_value());
  EXPECT_TRUE(authority->resolved().denied.empty());
}

TEST(CommandAuthority, DeniedMapWinsAndRemoteGrantsMatchTheirUrl) {
  ResolvedAcl resolved;
  CommandGrant remote;
  remote.context.kind = CallContext::Kind::Remote;
  remote.context.url = *LabelPattern::compile("https://docs.example.com/**");
  remote.windows.push_back(*LabelPattern::compile("*"));
  resolved.allowed["plugin:app|version"].push_back(std::move(remote));
  CommandGrant any;
  any.windows.push_back(*LabelPattern::compile("*"));
  resolved.allowed["plugin:app|name"].push_back(std::move(any));
  resolved.denied["plugin:app|name"];
  const CommandAuthority authority({}, std::move(resolved));
  EXPECT_TRUE(
      authority
          .decide("plugin:app|version", {"main", "main", false, "https://docs.example.com/a/b"})
          .allowed);
  EXPECT_FALSE(
      authority.decide("plugin:app|version", {"main", "main", false, "https://evil.example/"})
          .allowed);
  EXPECT_FALSE(authority.decide("plugin:app|version", {"main", "main", true, ""}).allowed);
  EXPECT_FALSE(authority.decide("plugin:app|name", {"main", "main", true, ""}).allowed);
}

} // namespace acl_test
