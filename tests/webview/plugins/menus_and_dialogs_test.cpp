// Menus, tray icons and dialogs on a headless application: the state pages and native code
// build, and what a chosen item or an answered dialog reports.
#include "fakes/test_time.hpp"
#include "plugin_test_support.hpp"

#include "fakes/capturing_log.hpp"
#include "webview/modules/page_window_menus.hpp"
#include "webview/plugins/dialog/dialog_plugin.hpp"
#include "webview/tray/tray_icon.hpp"

using namespace plugin_test;

namespace {

const Module kMenu{"core:menu",
                   {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get",
                    "popup", "text", "set_text", "is_enabled", "set_enabled", "is_checked",
                    "set_checked", "set_as_app_menu", "set_as_window_menu",
                    "set_as_windows_menu_for_nsapp"}};
const Module kTray{"core:tray",
                   {"new", "get_by_id", "remove_by_id", "set_menu", "set_tooltip", "set_visible"}};

} // namespace

TEST(Menus, PagesBuildAndChangeMenusByResourceId) {
  PluginApp app(context_granting({kMenu, kTray}), {});
  const auto quit = app.call(
      "plugin:menu|new",
      {{"kind", "MenuItem"}, {"options", {{"id", "quit"}, {"text", "Quit"}}}, {"handler", 5}});
  ASSERT_TRUE(quit.ok) << quit.value;
  EXPECT_EQ(quit.value[1], "quit");
  Json items_list = Json::array();
  items_list.push_back({{"id", "show"}, {"text", "Show"}});
  items_list.push_back(Json::object({{"item", "Separator"}}));
  items_list.push_back({{"id", "auto"}, {"text", "Start at login"}, {"checked", true}});
  items_list.push_back({{"id", "more"},
                        {"text", "More"},
                        {"items", Json::array({Json{{"id", "docs"}, {"text", "Docs"}}})}});
  items_list.push_back(quit.value);
  const auto menu =
      app.call("plugin:menu|new", {{"kind", "Menu"}, {"options", {{"items", items_list}}}});
  ASSERT_TRUE(menu.ok) << menu.value;
  const Json rid = menu.value[0];
  const auto items = app.call("plugin:menu|items", {{"rid", rid}, {"kind", "Menu"}});
  ASSERT_EQ(items.value.size(), 5u) << items.value;
  EXPECT_EQ(items.value[2][2], "Check");
  EXPECT_EQ(items.value[4], Json::array({quit.value[0], "quit", "MenuItem"}));
  const auto docs = app.call("plugin:menu|get", {{"rid", rid}, {"kind", "Menu"}, {"id", "docs"}});
  EXPECT_EQ(docs.value[1], "docs");
  EXPECT_TRUE(app.call("plugin:menu|set_text",
                       {{"rid", docs.value[0]}, {"kind", "MenuItem"}, {"text", "Documentation"}})
                  .ok);
  EXPECT_EQ(app.call("plugin:menu|text", {{"rid", docs.value[0]}, {"kind", "MenuItem"}}).value,
            "Documentation");
  EXPECT_EQ(
      app.call("plugin:menu|remove_at", {{"rid", rid}, {"kind", "Menu"}, {"position", 1}}).value[2],
      "Predefined");
  EXPECT_EQ(
      app.call("plugin:menu|remove_at", {{"rid", rid}, {"kind", "Menu"}, {"position", 9}}).value,
      nullptr);
  EXPECT_FALSE(
      app.call("plugin:menu|is_checked", {{"rid", quit.value[0]}, {"kind", "MenuItem"}}).ok);
  EXPECT_FALSE(app.call("plugin:menu|new", {{"kind", "Gadget"}}).ok);
  EXPECT_TRUE(app.call("plugin:menu|set_as_windows_menu_for_nsapp", {{"rid", rid}}).ok);
  const auto popup = app.call("plugin:menu|popup", {{"rid", rid}, {"kind", "Menu"}});
  EXPECT_EQ(popup.value, "menus cannot be shown without a display");

  // A tray icon shows the page's menu, and follows changes to it.
  const auto tray =
      app.call("plugin:tray|new",
               {{"options",
                 {{"id", "page-tray"}, {"tooltip", "Tip"}, {"menu", Json::array({rid, "Menu"})}}}});
  ASSERT_TRUE(tray.ok) << tray.value;
  auto icon = app.handle().trays().get("page-tray");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->state().tooltip, "Tip");
  EXPECT_EQ(icon->state().menu.size(), 4u);
  app.call("plugin:menu|append",
           {{"rid", rid},
            {"kind", "Menu"},
            {"items", Json::array({Json{{"id", "extra"}, {"text", "Extra"}}})}});
  ASSERT_EQ(icon->state().menu.size(), 5u);
  EXPECT_EQ(icon->state().menu[2].items[0], webview::MenuEntry::item("docs", "Documentation"));

  // Choosing "quit" reports to the page that made it.
  app.on_main([&] {
    icon->activate("quit");
    return 0;
  });
  ASSERT_TRUE(app.host().wait_for_events("main", 1, fakes::scaled(std::chrono::seconds(5))));
  const auto events = app.host().events("main");
  EXPECT_EQ(events[0].handler, 5u);
  EXPECT_EQ(events[0].payload_json, R"({"id":"quit"})");

  EXPECT_EQ(app.call("plugin:tray|remove_by_id", {{"id", "page-tray"}}).value, true);
  EXPECT_EQ(app.call("plugin:tray|get_by_id", {{"id", "page-tray"}}).value, nullptr);
}

TEST(Menus, WindowAndApplicationMenusAnswerWithTheMenuTheyReplace) {
  PluginApp app(context_granting({kMenu}), {});
  auto make_menu = [&](const char* id) {
    const auto made =
        app.call("plugin:menu|new",
                 {{"kind", "Menu"},
                  {"options", {{"items", Json::array({Json{{"id", id}, {"text", id}}})}}}});
    EXPECT_TRUE(made.ok) << made.value;
    return made.value[0];
  };
  const Json first = make_menu("first"), second = make_menu("second"), shared = make_menu("app");
  auto set_as = [&](const char* command, const Json& rid, std::optional<std::string> window) {
    Json args{{"rid", rid}, {"kind", "Menu"}};
    if (window)
      args["window"] = *window;
    return app.call(std::string("plugin:menu|") + command, args);
  };
  // The caller's window when none is named; each answer is the menu replaced.
  EXPECT_EQ(set_as("set_as_window_menu", first, std::nullopt).value, nullptr);
  EXPECT_EQ(set_as("set_as_window_menu", second, "main").value, Json::array({first, "Menu"}));
  EXPECT_EQ(set_as("set_as_window_menu", first, "nowhere").value, "window not found");
  const auto item = app.call("plugin:menu|new",
                             {{"kind", "MenuItem"}, {"options", {{"id", "x"}, {"text", "X"}}}});
  const auto not_a_menu =
      app.call("plugin:menu|set_as_window_menu", {{"rid", item.value[0]}, {"kind", "MenuItem"}});
  EXPECT_FALSE(not_a_menu.ok);
  EXPECT_EQ(not_a_menu.value, "a MenuItem has no items");
  EXPECT_EQ(set_as("set_as_app_menu", shared, std::nullopt).value, nullptr);
  EXPECT_EQ(set_as("set_as_app_menu", first, std::nullopt).value, Json::array({shared, "Menu"}));
  // A window's own menu wins over the application's, which the other windows show.
  app.on_main([&] {
    auto& menus = webview::page_window_menus(app.handle());
    EXPECT_EQ(menus.shown_by("main")->rid, second.get<webview::ResourceId>());
    EXPECT_EQ(menus.shown_by("cropper")->rid, first.get<webview::ResourceId>());
    return 0;
  });
}

TEST(Tray, NativeIconsWithoutATrayHostKeepTheirStateAndWarnOnce) {
  fakes::CapturingLog log;
  PluginApp app(context_granting({kTray}), {});
  std::vector<std::string> chosen;
  webview::TrayIconState state;
  state.id = "main-tray";
  state.tooltip = "Brackenfold Desktop";
  state.menu = {webview::MenuEntry::item("show", "Show Brackenfold"),
                webview::MenuEntry::separator(),
                webview::MenuEntry::submenu(
                    "recent_projects", "Recent Projects",
                    {webview::MenuEntry::item("no_projects", "No projects yet", false)}),
                webview::MenuEntry::item("quit", "Quit")};
  auto icon = app.handle().trays().create(state);
  ASSERT_TRUE(icon.has_value()) << icon.error().message();
  (*icon)->on_menu_event([&](const std::string& id) { chosen.push_back(id); });
  EXPECT_FALSE(app.handle().trays().create(state).has_value()) << "the id is taken";
  (*icon)->set_menu({webview::MenuEntry::item("quit", "Quit")});
  auto second = app.handle().trays().create({});
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ((*second)->id(), "org.example.plugintest-tray-1");
  app.on_main([&] {
    (*icon)->activate("quit");
    return 0;
  });
  EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
  EXPECT_EQ((*icon)->state().menu.size(), 1u);
  const auto records = log.records();
  const auto warnings = std::count_if(records.begin(), records.end(), [](const auto& r) {
    return r.message.find("no tray host is running") != std::string::npos;
  });
  EXPECT_EQ(warnings, 1);
}

namespace {

// Dialogs that answer as the test says and remember what they were asked.
struct ScriptedDialogs : webview::NativeDialogs {
  std::vector<webview::FileDialogOptions> files_asked;
  std::vector<webview::MessageDialogOptions> messages_asked;
  std::optional<std::vector<std::filesystem::path>> files_answer;
  std::optional<std::size_t> message_answer;

  void pick_files(webview::Window*, const webview::FileDialogOptions& options,
                  webview::FilesPicked done) override {
    files_asked.push_back(options);
    done(files_answer);
  }
  void show_message(webview::Window*, const webview::MessageDialogOptions& options,
                    webview::MessageAnswered done) override {
    messages_asked.push_back(options);
    done(message_answer);
  }
};

} // namespace

TEST(DialogPlugin, AnswersWithThePickedPathsOrTheButtonPressed) {
  auto dialogs = std::make_shared<ScriptedDialogs>();
  PluginApp app(context_granting({{"dialog", {"message", "open", "save"}}}),
                plugins(webview::make_dialog_plugin({dialogs})));
  dialogs->files_answer = std::vector<std::filesystem::path>{"/home/me/a.png", "/home/me/b.png"};
  const auto one = app.call(
      "plugin:dialog|open",
      {{"options",
        {{"title", "Pick"}, {"filters", {{{"name", "Images"}, {"extensions", {"png", "jpg"}}}}}}}});
  EXPECT_EQ(one.value, "/home/me/a.png");
  EXPECT_EQ(dialogs->files_asked[0].filters[0].extensions,
            (std::vector<std::string>{"png", "jpg"}));
  EXPECT_EQ(app.call("plugin:dialog|open", {{"options", {{"multiple", true}}}}).value,
            Json::array({"/home/me/a.png", "/home/me/b.png"}));
  EXPECT_TRUE(app.call("plugin:dialog|open", {{"options", {{"directory", true}}}}).ok);
  EXPECT_TRUE(dialogs->files_asked.back().directory);
  dialogs->files_answer.reset();
  EXPECT_EQ(app.call("plugin:dialog|save", {{"options", {{"defaultPath", "/tmp/x.json"}}}}).value,
            nullptr);
  EXPECT_EQ(dialogs->files_asked.back().mode, webview::FileDialogOptions::Mode::Save);

  dialogs->message_answer = 0;
  EXPECT_EQ(app.call("plugin:dialog|message",
                     {{"message", "Delete?"}, {"kind", "warning"}, {"buttons", "OkCancel"}})
                .value,
            "Ok");
  EXPECT_EQ(dialogs->messages_asked[0].kind, webview::MessageDialogOptions::Kind::Warning);
  EXPECT_EQ(dialogs->messages_asked[0].buttons, (std::vector<std::string>{"Ok", "Cancel"}));
  dialogs->message_answer.reset();
  EXPECT_EQ(
      app.call("plugin:dialog|message", {{"message", "Delete?"}, {"buttons", "YesNoCancel"}}).value,
      "Cancel")
      << "closing the box cancels";
  EXPECT_FALSE(app.call("logs", "plugin:dialog|message", {{"message", "x"}}).ok);
}

TEST(DialogPlugin, WithoutADisplayDialogsFailClearly) {
  PluginApp app(context_granting({{"dialog", {"message", "open", "save"}}}),
                plugins(webview::make_dialog_plugin()));
  const auto answer = app.call("plugin:dialog|open");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "dialogs cannot be shown without a display");
}
