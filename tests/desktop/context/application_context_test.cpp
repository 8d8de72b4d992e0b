#include "desktop/context/application_context.hpp"
#include "desktop/context/identity.hpp"
#include "desktop/context/permissions.hpp"
#include "desktop/context/plugin_settings.hpp"
#include "desktop/context/security.hpp"
#include "desktop/context/windows.hpp"

#include "base/crypto/base64.hpp"
#include "base/crypto/minisign.hpp"
#include "base/semver/version.hpp"
#include "fakes/scoped_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include <map>

namespace application_context_test {

using namespace desktop::context;

TEST(Permissions, ModulesHoldTheirPermissionsAndDefaultGroups) {
  const auto manifests = module_manifests();
  const std::map<std::string, std::pair<std::size_t, std::size_t>> expected{
      {"autostart", {6, 3}},      {"core", {0, 9}},
      {"core:app", {30, 8}},      {"core:event", {8, 4}},
      {"core:image", {10, 5}},    {"core:menu", {44, 22}},
      {"core:path", {16, 8}},     {"core:resources", {2, 1}},
      {"core:tray", {24, 12}},    {"core:webview", {36, 4}},
      {"core:window", {156, 28}}, {"deep-link", {8, 1}},
      {"dialog", {10, 3}},        {"log", {2, 1}},
      {"opener", {7, 3}},         {"process", {4, 2}},
      {"updater", {8, 4}},        {"window-state", {6, 3}}};
  ASSERT_EQ(manifests.size(), expected.size());
  std::size_t total = 0;
  for (const auto& [key, counts] : expected) {
    const auto& m = manifests.at(key);
    EXPECT_EQ(m.permissions.size(), counts.first) << key;
    EXPECT_EQ(m.default_group.members.size(), counts.second) << key;
    total += m.permissions.size();
  }
  EXPECT_EQ(total, 377u);
  using Members = std::vector<std::string>;
  const std::map<std::string, Members> default_groups{
      {"core",
       {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
        "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
        "core:tray:default"}},
      {"core:app",
       {"allow-version", "allow-name", "allow-webview-version", "allow-identifier",
        "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
        "allow-supports-multiple-windows"}},
      {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
      {"core:image",
       {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
      {"core:path",
       {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
        "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}},
      {"core:resources", {"allow-close"}}};
  for (const auto& [key, members] : default_groups) {
    const auto& group = manifests.at(key).default_group;
    EXPECT_EQ(group.identifier, "default") << key;
    EXPECT_EQ(group.description, "") << key;
    EXPECT_EQ(group.members, members) << key;
  }
  const auto& ask = manifests.at("dialog").permissions.at("allow-ask");
  EXPECT_EQ(ask.allowed_commands, std::vector<std::string>{"message"});
  const auto& title = manifests.at("core:window").permissions.at("deny-title");
  EXPECT_TRUE(title.allowed_commands.empty());
  EXPECT_EQ(title.denied_commands, std::vector<std::string>{"title"});
}

TEST(Permissions, AllowListGrantsTheDefaultGroupsToMainAndCropper) {
  const auto manifests = module_manifests();
  const auto resolved = resolved_allow_list(manifests);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message();
  EXPECT_EQ(resolved->allowed.size(), 110u);
  std::map<std::string, int> per_module;
  for (const auto& [key, grants] : resolved->allowed) {
    ASSERT_EQ(grants.size(), 1u) << key;
    const auto module = key.substr(7, key.find('|') - 7);
    ++per_module[module];
    const bool with_logs = key == "plugin:event|listen" || key == "plugin:event|unlisten";
    ASSERT_EQ(grants[0].windows.size(), with_logs ? 3u : 2u) << key;
    EXPECT_EQ(grants[0].windows[0].text(), "cropper");
    EXPECT_EQ(grants[0].windows[1].text(), "main");
    if (with_logs) {
      EXPECT_EQ(grants[0].windows[2].text(), "logs");
    }
  }
  const std::map<std::string, int> expected{
      {"app", 8},     {"autostart", 3}, {"deep-link", 1},    {"dialog", 3},
      {"event", 4},   {"image", 5},     {"menu", 22},        {"opener", 2},
      {"path", 8},    {"process", 2},   {"resources", 1},    {"tray", 12},
      {"updater", 4}, {"webview", 4},   {"window-state", 3}, {"window", 28}};
  EXPECT_EQ(per_module, expected);
  EXPECT_TRUE(resolved->denied.empty());
  EXPECT_TRUE(resolved->command_scopes.empty());
  ASSERT_EQ(resolved->global_scopes.size(), 1u);
  const auto& opener = resolved->global_scopes.at("opener");
  ASSERT_TRUE(opener.allow.has_value());
  EXPECT_EQ(*opener.allow,
            (std::vector<std::string>{R"({"url":"mailto:*"})", R"({"url":"tel:*"})",
                                      R"({"url":"http://*"})", R"({"url":"https://*"})"}));
  EXPECT_FALSE(opener.deny.has_value());
}

TEST(ApplicationContext, TheBuildTheFrontEndAndTheProgramStateOneVersion) {
  EXPECT_EQ(kVersion, "0.49.3");
  EXPECT_EQ(std::string_view(BF_PROJECT_VERSION), kVersion) << "CMake's project version";
  std::ifstream package(BF_FRONTEND_PACKAGE);
  ASSERT_TRUE(package) << BF_FRONTEND_PACKAGE;
  EXPECT_EQ(nlohmann::json::parse(package).at("version").get<std::string>(), kVersion)
      << "frontend/package.json";
}

TEST(ApplicationContext, CarriesWindowsPolicyIconAndAuthority) {
  const auto context = generate_context(kFrontendAssets);
  EXPECT_EQ(context.config.product_name, "Brackenfold Desktop");
  EXPECT_EQ(context.package_info.version, "0.49.3");
  ASSERT_EQ(context.config.windows.size(), 3u);
  const auto& [main, cropper, logs] =
      std::tie(context.config.windows[0], context.config.windows[1], context.config.windows[2]);
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.title, "Brackenfold Desktop");
  EXPECT_TRUE(main.visible);
  EXPECT_FALSE(main.center);
  EXPECT_EQ(main.min_width, 500);
  EXPECT_EQ(main.min_height, 550);
  EXPECT_EQ(cropper.label, "cropper");
  EXPECT_FALSE(cropper.visible);
  EXPECT_TRUE(cropper.skip_taskbar);
  EXPECT_EQ(logs.title, "Logs");
  EXPECT_FALSE(logs.skip_taskbar);
  EXPECT_TRUE(logs.center);
  EXPECT_EQ(logs.width, 820);

  const std::string policy_start =
      "default-src 'self'; img-src 'self' data: https:; style-src 'self' 'unsafe-inline'; "
      "font-src 'self' data:; connect-src 'self' ";
  EXPECT_TRUE(content_security_policy().starts_with(
      policy_start + (kDevServerInPolicy ? "http://localhost:3030 ws://localhost:3031 " : "") +
      "https://"))
      << content_security_policy();
  EXPECT_FALSE(content_security_policy().ends_with("/"));

  EXPECT_EQ(context.default_window_icon.width, 32u);
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);
  EXPECT_EQ(context.default_window_icon.rgba[3], 0) << "the corners are transparent";

  const webview::acl::CallerIdentity from_logs{"logs", "logs", true, ""};
  EXPECT_FALSE(context.authority->decide("plugin:window|title", from_logs).allowed);
  EXPECT_TRUE(context.authority->decide("plugin:event|listen", from_logs).allowed);
  EXPECT_TRUE(context.assets->get("/index.html").has_value());
}

TEST(ApplicationContext, IdentityBuildAndBundleSettings) {
  const auto context = generate_context(kFrontendAssets);
  const auto& info = context.package_info;
  EXPECT_EQ(info.name, "Brackenfold Desktop");
  EXPECT_EQ(base::semver::Version::parse(info.version), (base::semver::Version{0, 49, 3, {}, {}}));
  EXPECT_EQ(info.authors, "Brackenfold Team");
  EXPECT_EQ(info.description, "Brackenfold Desktop Launcher");
  EXPECT_EQ(info.package_name, "brackenfold-desktop");
  EXPECT_EQ(context.config.version, "0.49.3");

  EXPECT_EQ(context.config.build.frontend_dist, "../dist");
  EXPECT_EQ(context.config.build.dev_url, "http://localhost:3030/");
  EXPECT_EQ(
      context.config.bundle.icons,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_EQ(context.config.bundle.external_binaries,
            (std::vector<std::string>{"binaries/brackenfold-desktop-cli",
                                      "binaries/brackenfold-desktop-mcp"}));
}

TEST(ApplicationContext, AllowListDecidesEachCallerAsTheWindowsNeed) {
  const auto context = generate_context(kFrontendAssets);
  const auto& authority = *context.authority;
  const std::string app_page = "app://localhost/index.html";
  struct Case {
    std::string_view command;
    std::string_view window;
    bool local;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:app|version", "main", true, true},
      {"plugin:app|version", "cropper", true, true},
      {"plugin:app|version", "logs", true, false},
      {"plugin:app|app_hide", "main", true, false},
      {"plugin:log|log", "main", true, false},
      {"plugin:log|log", "cropper", true, false},
      {"plugin:log|log", "logs", true, false},
      {"plugin:path|join", "main", true, true},
      {"plugin:path|join", "cropper", true, true},
      {"plugin:image|from_bytes", "cropper", true, true},
      {"plugin:resources|close", "main", true, true},
      {"plugin:window|title", "main", true, true},
      {"plugin:window|title", "cropper", true, true},
      {"plugin:window|title", "logs", true, false},
      {"plugin:event|listen", "logs", true, true},
      {"plugin:event|unlisten", "logs", true, true},
      {"plugin:event|emit", "logs", true, false},
      {"plugin:event|emit_to", "logs", true, false},
      {"plugin:event|emit", "cropper", true, true},
      {"plugin:App|version", "main", true, false},
      {"plugin:app|version ", "main", true, false},
      {"plugin:app|version", "settings", true, false},
      {"plugin:app|version", "main", false, false},
      {"plugin:event|listen", "main", false, false},
      {"read_app_log", "logs", true, true},
      {"read_app_log", "main", false, false},
      {"plugin:nothing|here", "main", true, false},
      {"plugin:app", "main", true, false},
  };
  for (const auto& c : cases) {
    const webview::acl::CallerIdentity caller{c.window, c.window, c.local,
                                              c.local ? app_page : "https://example.com/"};
    EXPECT_EQ(authority.decide(c.command, caller).allowed, c.allowed)
        << "'" << c.command << "' from " << c.window << (c.local ? "" : " (outside page)");
  }
  EXPECT_EQ(webview::acl::refusal_message("plugin:app|app_hide"),
            "Command plugin:app|app_hide not allowed by ACL");
}

TEST(ApplicationContext, WindowsAreTheThreeDeclaredOnes) {
  const auto windows = window_definitions();
  struct Expected {
    std::string_view label, title;
    double width, height, min_width, min_height;
    bool center, visible, skip_taskbar;
  };
  const Expected expected[] = {
      {"main", "Brackenfold Desktop", 500, 750, 500, 550, false, true, false},
      {"cropper", "Crop banner", 720, 540, 480, 360, true, false, true},
      {"logs", "Logs", 820, 540, 520, 320, true, false, false},
  };
  ASSERT_EQ(windows.size(), std::size(expected));
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const auto& w = windows[i];
    const auto& e = expected[i];
    EXPECT_EQ(w.label, e.label);
    EXPECT_EQ(w.title, e.title) << e.label;
    EXPECT_EQ(w.url, "index.html") << e.label;
    EXPECT_EQ(std::pair(w.width, w.height), std::pair(e.width, e.height)) << e.label;
    EXPECT_EQ(w.min_width, e.min_width) << e.label;
    EXPECT_EQ(w.min_height, e.min_height) << e.label;
    EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y || w.user_agent || w.devtools)
        << e.label;
    EXPECT_EQ(w.center, e.center) << e.label;
    EXPECT_EQ(w.visible, e.visible) << e.label;
    EXPECT_EQ(w.skip_taskbar, e.skip_taskbar) << e.label;
    EXPECT_TRUE(w.create && w.drag_drop && w.resizable && w.maximizable && w.minimizable &&
                w.closable && w.focus && w.focusable && w.decorations && w.shadow)
        << e.label;
    EXPECT_FALSE(w.fullscreen || w.transparent || w.maximized || w.always_on_bottom ||
                 w.always_on_top || w.visible_on_all_workspaces || w.content_protected ||
                 w.incognito || w.zoom_hotkeys)
        << e.label;
  }
}

TEST(ApplicationContext, PluginSettingsNameTheSchemeTheEndpointAndTheKey) {
  fakes::ScopedEnv env;
  env.set("BF_UPDATE_ENDPOINT", std::nullopt);
  env.set("BF_UPDATE_PUBKEY", std::nullopt);
  const auto context = generate_context(kFrontendAssets);
  const auto& plugins = context.config.plugins;
  ASSERT_EQ(plugins.size(), 2u);
  const auto deep_link = nlohmann::json::parse(plugins.at("deep-link"));
  EXPECT_EQ(deep_link, nlohmann::json::parse(R"({"desktop":{"schemes":["brackenfold"]}})"));
  const auto updater = nlohmann::json::parse(plugins.at("updater"));
  ASSERT_EQ(updater["endpoints"].size(), 1u);
  EXPECT_EQ(
      updater["endpoints"][0],
      "https://api.brackenfold.com/v1/desktop/update/{{target}}/{{arch}}/{{current_version}}");
  EXPECT_EQ(updater["windows"]["installMode"], "quiet");
  EXPECT_FALSE(updater.contains("dangerousInsecureTransportProtocol"));
  EXPECT_FALSE(updater.contains("dangerousAcceptInvalidCerts"));
  EXPECT_FALSE(updater.contains("dangerousAcceptInvalidHostnames"));
  // The key: Base64 of a 113-byte minisign public key file, 152 characters with one "=".
  const std::string key = updater["pubkey"];
  EXPECT_EQ(key, kUpdatePublicKey);
  EXPECT_EQ(key.size(), 152u);
  EXPECT_TRUE(key.ends_with("=") && !key.ends_with("=="));
  const auto file = base::crypto::base64_decode(key);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->size(), 113u);
  const auto parsed = base::crypto::MinisignPublicKey::from_base64(key);
  ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
  const std::string text(file->begin(), file->end());
  EXPECT_EQ(text, "untrusted comment: minisign public key " +
                      base::crypto::minisign_key_id_text(parsed->key_id) + "\n" +
                      text.substr(text.find('\n') + 1));
}

TEST(ApplicationContext, MenuTrayWindowAndPluginModulesAnswerEachWindowAsGranted) {
  const auto context = generate_context(kFrontendAssets);
  struct Case {
    std::string_view command;
    std::vector<std::string_view> allowed_from;
  };
  const std::vector<std::string_view> both{"main", "cropper"};
  const std::vector<std::string_view> none{};
  const Case cases[] = {
      {"plugin:menu|popup", both},
      {"plugin:menu|new", both},
      {"plugin:menu|set_as_windows_menu_for_nsapp", both},
      {"plugin:menu|set_as_help_menu_for_nsapp", both},
      {"plugin:tray|new", both},
      {"plugin:tray|set_show_menu_on_left_click", both},
      {"plugin:window|is_visible", both},
      {"plugin:window|is_focused", both},
      {"plugin:window|internal_toggle_maximize", both},
      {"plugin:window|set_visible_on_all_workspaces", none},
      {"plugin:window|toggle_maximize", none},
      {"plugin:window|set_title", none},
      {"plugin:window|close", none},
      {"plugin:window|minimize", none},
      {"plugin:window|start_dragging", none},
      {"plugin:webview|webview_size", both},
      {"plugin:webview|set_webview_zoom", none},
      {"plugin:webview|webview_hide", none},
      {"plugin:dialog|message", both},
      {"plugin:dialog|open", both},
      {"plugin:dialog|ask", none},
      {"plugin:dialog|confirm", none},
      {"plugin:opener|open_url", both},
      {"plugin:opener|reveal_item_in_dir", both},
      {"plugin:opener|open_path", none},
      {"plugin:updater|download_and_install", both},
      {"plugin:updater|check", both},
      {"plugin:deep-link|get_current", both},
      {"plugin:deep-link|register", none},
      {"plugin:deep-link|is_registered", none},
      {"plugin:process|restart", both},
      {"plugin:autostart|enable", both},
      {"plugin:window-state|save_window_state", both},
      {"plugin:log|log", none},
  };
  for (const auto& c : cases) {
    for (const std::string_view window : {"main", "cropper", "logs"}) {
      const webview::acl::CallerIdentity caller{window, window, true, "app://localhost/index.html"};
      const bool expected =
          std::find(c.allowed_from.begin(), c.allowed_from.end(), window) != c.allowed_from.end();
      EXPECT_EQ(context.authority->decide(c.command, caller).allowed, expected)
          << c.command << " from " << window;
    }
  }
  const auto& manifests = context.authority->manifests();
  const auto& deny_popup = manifests.at("core:menu").permissions.at("deny-popup");
  EXPECT_TRUE(deny_popup.allowed_commands.empty());
  EXPECT_EQ(deny_popup.denied_commands, std::vector<std::string>{"popup"});
  const auto& urls = manifests.at("opener").permissions.at("allow-default-urls");
  EXPECT_TRUE(urls.allowed_commands.empty() && urls.denied_commands.empty());
  EXPECT_EQ(urls.scope.allow->size(), 4u);
  EXPECT_EQ(manifests.at("core:window")
                .permissions.at("allow-set-visible-on-all-workspaces")
                .allowed_commands,
            std::vector<std::string>{"set_visible_on_all_workspaces"});
}

#ifdef BF_TEST_HOOKS
TEST(ApplicationContext, TestBuildsTakeTheUpdateEndpointAndKeyFromTheEnvironment) {
  fakes::ScopedEnv env;
  env.set("BF_UPDATE_ENDPOINT", "http://127.0.0.1:9/u/{{current_version}}");
  env.set("BF_UPDATE_PUBKEY", "a-test-key");
  const auto updater = nlohmann::json::parse(updater_settings());
  EXPECT_EQ(updater["endpoints"][0], "http://127.0.0.1:9/u/{{current_version}}");
  EXPECT_EQ(updater["pubkey"], "a-test-key");
  EXPECT_EQ(updater["dangerousInsecureTransportProtocol"], true);
}
#endif

} // namespace application_context_test
