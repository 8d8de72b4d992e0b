// The plugins that reach into the desktop (opener, start at login, deep links) against
// stand-ins of xdg-open and xdg-mime, with the XDG folders in a temporary home.
#include "fakes/test_time.hpp"
#include "plugin_test_support.hpp"

#include "fakes/desktop_tools.hpp"
#include "fakes/files.hpp"
#include "fakes/temp_home.hpp"
#include "platform/process/self_process.hpp"
#include "webview/plugins/autostart/autostart_plugin.hpp"
#include "webview/plugins/deep_link/deep_link_plugin.hpp"
#include "webview/plugins/opener/opener_plugin.hpp"

using namespace plugin_test;
namespace fs = std::filesystem;

namespace {

// A temporary home with its own XDG folders and the stand-in tools first on PATH.
struct DesktopHome {
  fakes::TempHome home;
  fakes::ScopedEnv env;
  std::optional<fakes::DesktopTools> tools;
  DesktopHome() {
    env.set("XDG_CONFIG_HOME", (home.path() / ".config").string());
    env.set("XDG_DATA_HOME", (home.path() / ".local/share").string());
    env.set("XDG_CACHE_HOME", (home.path() / ".cache").string());
    tools.emplace(home.path() / "tools");
  }
};

const Module kEvents{"core:event", {"listen", "unlisten"}};

} // namespace

TEST(Opener, UrlScopePatternsMatchWholeUrls) {
  const webview::UrlScope scope({"mailto:*", "tel:*", "http://*", "https://*"});
  struct Case {
    const char* url;
    bool admitted;
  } cases[] = {
      {"https://docs.brackenfold.com/x?y=1", true},
      {"http://localhost", true},
      {"mailto:", true},
      {"tel:+4912345", true},
      {"http:\\\\host\\path", true},
      {"http:", false},
      {"HTTPS://example.com", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com", false},
      {"/home/me/file", false},
      {" https://example.com", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scope.admits(c.url), c.admitted) << c.url;
  EXPECT_TRUE(webview::url_pattern_matches("https://*", "https://a"));
  EXPECT_FALSE(webview::url_pattern_matches("http://*", "https://a"));
  EXPECT_TRUE(webview::url_pattern_matches("a*b*c", "a/x\\b/c"));
  EXPECT_FALSE(webview::url_pattern_matches("a*b*c", "a/x\\b/"));
}

TEST(Opener, OpensAdmittedUrlsAndRefusesTheRestWithTheSpecifiedText) {
  DesktopHome desktop;
  PluginApp app(context_granting({{"opener", {"open_path", "open_url", "reveal_item_in_dir"}}}),
                plugins(webview::make_opener_plugin()));
  EXPECT_TRUE(app.call("plugin:opener|open_url", {{"url", "https://docs.example.com/a b"}}).ok);
  ASSERT_TRUE(desktop.tools->wait_for_calls(1));
  EXPECT_EQ(desktop.tools->calls()[0],
            (std::vector<std::string>{"xdg-open", "https://docs.example.com/a b"}));

  const auto refused = app.call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "Not allowed to open url file:///etc/passwd");
  const auto with =
      app.call("plugin:opener|open_url", {{"url", "https://example.com"}, {"with", "/bin/sh"}});
  EXPECT_FALSE(with.ok);
  EXPECT_EQ(app.call("cropper", "plugin:opener|open_url", {{"url", "tel:1"}}).ok, true);
  const auto from_logs = app.call("logs", "plugin:opener|open_url", {{"url", "tel:1"}});
  EXPECT_EQ(from_logs.value, "Command plugin:opener|open_url not allowed by ACL");
  desktop.tools->wait_for_calls(2);
  EXPECT_EQ(desktop.tools->calls().size(), 2u) << "only the two admitted URLs were opened";
}

TEST(Opener, PathsOpenOnlyInsideTheScopeByTheirRealPath) {
  DesktopHome desktop;
  const fs::path root = desktop.home.path() / ".brackenfold";
  fs::create_directories(root / "logs");
  std::ofstream(root / "logs" / "a.log") << "x";
  fs::create_directories(desktop.home.path() / "secret");
  std::ofstream(desktop.home.path() / "secret" / "key") << "k";
  fs::create_directory_symlink(desktop.home.path() / "secret", root / "escape");
  webview::OpenerOptions options;
  options.path_scope = {root};
  PluginApp app(context_granting({{"opener", {"open_path", "open_url", "reveal_item_in_dir"}}}),
                plugins(webview::make_opener_plugin(options)));

  EXPECT_TRUE(app.call("plugin:opener|open_path", {{"path", (root / "logs/a.log").string()}}).ok);
  ASSERT_TRUE(desktop.tools->wait_for_calls(1));
  EXPECT_EQ(desktop.tools->calls()[0].at(1), (root / "logs/a.log").string());

  for (const fs::path& outside :
       {root / "escape" / "key", root / ".." / "secret" / "key", fs::path("/etc/hostname")}) {
    const auto refused = app.call("plugin:opener|open_path", {{"path", outside.string()}});
    EXPECT_FALSE(refused.ok) << outside;
    EXPECT_EQ(refused.value, "Not allowed to open path " + outside.string());
  }
  EXPECT_FALSE(app.call("plugin:opener|open_path", {{"path", (root / "none").string()}}).ok);

  EXPECT_TRUE(
      app.call("plugin:opener|reveal_item_in_dir", {{"paths", {(root / "logs/a.log").string()}}})
          .ok);
  ASSERT_TRUE(desktop.tools->wait_for_calls(2));
  EXPECT_EQ(desktop.tools->calls()[1].at(1), (root / "logs").string());
  EXPECT_EQ(desktop.tools->calls().size(), 2u);
}

TEST(Autostart, EntryAppearsAndGoes) {
  DesktopHome desktop;
  webview::AutostartOptions options;
  options.args = {"--minimized"};
  PluginApp app(context_granting({{"autostart", {"disable", "enable", "is_enabled"}}}),
                plugins(webview::make_autostart_plugin(options)));
  const fs::path entry = desktop.home.path() / ".config/autostart/Plugin Test.desktop";
  EXPECT_EQ(app.call("plugin:autostart|is_enabled").value, false);
  ASSERT_TRUE(app.call("plugin:autostart|enable").ok);
  const std::string text = fakes::read_file(entry);
  EXPECT_NE(text.find("Name=Plugin Test\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=" + platform::own_executable().string() + " --minimized\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(app.call("plugin:autostart|is_enabled").value, true);
  EXPECT_TRUE(app.call("plugin:autostart|disable").ok);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(app.call("plugin:autostart|is_enabled").value, false);
  EXPECT_TRUE(app.call("plugin:autostart|disable").ok) << "disabling twice is fine";
}

TEST(DeepLink, SettingsAndCommandLinesDecideWhatIsALink) {
  const auto config = webview::parse_deep_link_config(R"({"desktop":{"schemes":["brackenfold"]}})");
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->schemes, std::vector<std::string>{"brackenfold"});
  EXPECT_TRUE(webview::parse_deep_link_config("")->schemes.empty());
  EXPECT_FALSE(webview::parse_deep_link_config(R"({"desktop":{"schemes":["no good"]}})"));
  EXPECT_FALSE(webview::parse_deep_link_config("[1]"));

  const std::vector<std::string> schemes{"brackenfold"};
  using Argv = std::vector<std::string>;
  EXPECT_EQ(webview::deep_link_argument(Argv{"app", "brackenfold://callback?code=1"}, schemes),
            "brackenfold://callback?code=1");
  EXPECT_EQ(webview::deep_link_argument(Argv{"app", "BrackenFold://x"}, schemes),
            "BrackenFold://x");
  for (const Argv& argv :
       {Argv{"app"}, Argv{"app", "brackenfold://x", "--flag"}, Argv{"app", "https://x"},
        Argv{"app", "brackenfoldx://y"}, Argv{"app", "brackenfold"}, Argv{"brackenfold://x"}}) {
    EXPECT_FALSE(webview::deep_link_argument(argv, schemes).has_value()) << argv.size();
  }
}

TEST(DeepLink, LinksOfLaterStartsReachPagesAndListeners) {
  DesktopHome desktop;
  auto context = context_granting({kEvents, {"deep-link", {"get_current"}}});
  context.config.plugins["deep-link"] = R"({"desktop":{"schemes":["brackenfold"]}})";
  PluginApp app(std::move(context),
                plugins(webview::make_deep_link_plugin({.register_at_start = false})));
  EXPECT_EQ(app.call("plugin:deep-link|get_current").value, nullptr);
  ASSERT_TRUE(
      app.call("plugin:event|listen",
               {{"event", "deep-link://new-url"}, {"target", {{"kind", "Any"}}}, {"handler", 9}})
          .ok);
  std::vector<std::string> heard;
  auto& deep_link = app.plugin<webview::DeepLinkPlugin>();
  const bool taken = app.on_main([&] {
    deep_link.on_open_url([&](const std::string& payload) { heard.push_back(payload); });
    const bool other = deep_link.handle_cli_arguments(app.handle(), {"app", "mailto:a@b"});
    return !other && deep_link.handle_cli_arguments(
                         app.handle(), {"app", "brackenfold://callback?code=a%20b&state=s"});
  });
  EXPECT_TRUE(taken);
  ASSERT_TRUE(app.host().wait_for_events("main", 1, fakes::scaled(std::chrono::seconds(5))));
  const auto events = app.host().events("main");
  EXPECT_EQ(events[0].event, "deep-link://new-url");
  EXPECT_EQ(events[0].handler, 9u);
  EXPECT_EQ(events[0].payload_json, R"(["brackenfold://callback?code=a%20b&state=s"])");
  EXPECT_EQ(heard, std::vector<std::string>{R"(["brackenfold://callback?code=a%20b&state=s"])"});
  EXPECT_EQ(app.call("plugin:deep-link|get_current").value,
            Json::array({"brackenfold://callback?code=a%20b&state=s"}));
  EXPECT_FALSE(app.call("plugin:deep-link|register", {{"protocol", "brackenfold"}}).ok)
      << "not granted";
}

TEST(DeepLink, TheSchemeIsOwnedThroughADesktopEntryAndXdgMime) {
  DesktopHome desktop;
  auto context =
      context_granting({{"deep-link", {"get_current", "is_registered", "register", "unregister"}}});
  context.config.plugins["deep-link"] = R"({"desktop":{"schemes":["brackenfold"]}})";
  PluginApp app(std::move(context), plugins(webview::make_deep_link_plugin()));
  const fs::path entry =
      desktop.home.path() / ".local/share/applications/org.example.plugintest-brackenfold.desktop";
  // Registered at start, in the background.
  const auto until = std::chrono::steady_clock::now() + fakes::scaled(std::chrono::seconds(10));
  while (app.call("plugin:deep-link|is_registered", {{"protocol", "brackenfold"}}).value != true)
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the scheme was not registered";
  const std::string text = fakes::read_file(entry);
  EXPECT_NE(text.find("MimeType=x-scheme-handler/brackenfold;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=" + platform::own_executable().string() + " %u\n"), std::string::npos)
      << text;
  const auto calls = desktop.tools->calls();
  const std::vector<std::string> made_default{"xdg-mime", "default",
                                              "org.example.plugintest-brackenfold.desktop",
                                              "x-scheme-handler/brackenfold"};
  EXPECT_EQ(std::count(calls.begin(), calls.end(), made_default), 1);
  EXPECT_TRUE(app.call("plugin:deep-link|unregister", {{"protocol", "brackenfold"}}).ok);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(app.call("plugin:deep-link|is_registered", {{"protocol", "brackenfold"}}).value, false);
  EXPECT_TRUE(app.call("plugin:deep-link|register", {{"protocol", "brackenfold"}}).ok);
  EXPECT_TRUE(fs::exists(entry));
  EXPECT_FALSE(app.call("plugin:deep-link|register", {{"protocol", "https"}}).ok)
      << "only the configured schemes";
}
