#include "desktop/context/application_context.hpp"
#include "desktop/context/permissions.hpp"
#include "desktop/context/security.hpp"

#include <gtest/gtest.h>

#include <map>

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
  const auto& ask = manifests.at("dialog").permissions.at("allow-ask");
  EXPECT_EQ(ask.allowed_commands, std::vector<std::string>{"message"});
  const auto& title = manifests.at("core:window").permissions.at("deny-title");
  EXPECT_TRUE(title.allowed_commands.empty());
  EXPECT_EQ(title.denied_commands, std::vector<std::string>{"title"});
}

TEST(Permissions, AllowListGrantsTheDefaultGroupsToMainAndCropper) {
  const auto manifests = module_manifests();
  const auto resolved = resolved_allow_list(manifests);
  ASSERT_TRUE(resolved.has_value()) << resolved.error();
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

  EXPECT_TRUE(content_security_policy().starts_with(
      "default-src 'self'; img-src 'self' data: https:; style-src 'self' 'unsafe-inline'; "
      "font-src 'self' data:; connect-src 'self' http://localhost:3030 ws://localhost:3031 "
      "https://"));
  EXPECT_FALSE(content_security_policy().ends_with("/"));

  EXPECT_EQ(context.default_window_icon.width, 32u);
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);
  EXPECT_EQ(context.default_window_icon.rgba[3], 0) << "the corners are transparent";

  const webview::acl::CallerIdentity from_logs{"logs", "logs", true, ""};
  EXPECT_FALSE(context.authority->decide("plugin:window|title", from_logs).allowed);
  EXPECT_TRUE(context.authority->decide("plugin:event|listen", from_logs).allowed);
  EXPECT_TRUE(context.assets->get("/index.html").has_value());
}
