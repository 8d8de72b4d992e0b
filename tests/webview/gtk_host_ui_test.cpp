// The real GTK/WebKitGTK host under a private X server: the test page (test_bundle/assets/
// app.js) drives the bridge from inside the page and reports what it saw.
#include "fakes/test_time.hpp"
#include "test_support.hpp"
#include "ui_fixtures.hpp"

#include "webview/assets/csp.hpp"
#include "webview/host/gtk/gtk_host.hpp"
#include "webview/host/gtk/gtk_window.hpp"
#include "webview/host/gtk/page_batches.hpp"
#include "webview/host/gtk/page_values.hpp"
#include "webview/host/native_menus.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct Report {
  bool ok = false;
  std::string detail;
};

struct Observations {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, Report> reports;
  std::vector<std::string> refused;
  std::vector<std::string> callers;
  bool moved = false;
  bool resized = false;

  bool complete() const {
    for (const char* step : {"invoke", "refused", "csp", "inline-blocked", "event"}) {
      if (!reports.contains(step))
        return false;
    }
    return std::find(refused.begin(), refused.end(), "https://example.invalid/outside") !=
           refused.end();
  }
};

} // namespace

using GtkHostUi = webview_test::PrivateDisplayTest;

TEST_F(GtkHostUi, PageInvokesListensAndIsHeldToItsOrigin) {
  Observations seen;
  webview::GtkHostOptions options;
  options.on_navigation_refused = [&](std::string_view url) {
    std::lock_guard lock(seen.mutex);
    seen.refused.emplace_back(url);
    seen.changed.notify_all();
  };
  auto host = webview::make_gtk_host(options);
  ASSERT_TRUE(host.has_value()) << host.error().message();

  auto context = webview_test::test_context();
  context.config.windows.resize(1); // "main" alone keeps the test quick
  std::optional<webview::AppHandle> handle;
  webview::Builder builder;
  builder.invoke_handler([&](const webview::AppHandle&, webview::Invocation inv) {
    if (inv.command == "echo") {
      inv.reply.resolve(inv.args_json);
      return;
    }
    if (inv.command != "report") {
      inv.reply.reject_text(webview::unknown_command_message(inv.command));
      return;
    }
    const auto args = nlohmann::json::parse(inv.args_json);
    const std::string step = args.at("step");
    inv.reply.resolve("null");
    if (step == "listening") {
      EXPECT_TRUE(handle->emit("ping", R"({"n":1,"text":"a\"b</script>"})"));
      return;
    }
    std::lock_guard lock(seen.mutex);
    seen.reports[step] = {args.at("ok"), args.at("detail")};
    seen.callers.push_back(inv.caller.window_label);
    seen.changed.notify_all();
  });
  auto app = builder.build(std::move(context), std::move(*host));
  ASSERT_TRUE(app.has_value());
  handle = app->handle();

  // Once the page is done: the window's own operations, and a close that a handler prevents.
  std::vector<std::string> window_findings;
  auto check_window = [&] {
    webview::Window* w = handle->window("main");
    if (w == nullptr)
      return window_findings.push_back("no main window");
    if (w->title() != std::string("main"))
      window_findings.push_back("title");
    if (w->is_visible() != true)
      window_findings.push_back("not visible");
    const auto monitors = w->available_monitors();
    if (!monitors || monitors->empty() ||
        monitors->front().size != webview::PhysicalSize{1280, 1024}) {
      window_findings.push_back("monitors");
    }
    const auto current = w->current_monitor();
    if (!current || !current->has_value())
      window_findings.push_back("current monitor");
    const auto size = w->inner_size();
    if (!size || size->width == 0 || size->height == 0)
      window_findings.push_back("inner size");
    // Moves and resizes come back as events, in physical pixels.
    handle->on_window_event("main", [&](webview::WindowEvent& e) {
      std::lock_guard lock(seen.mutex);
      if (e.kind() == webview::WindowEvent::Kind::Moved &&
          e.position() == webview::PhysicalPosition{64, 48}) {
        seen.moved = true;
      } else if (e.kind() == webview::WindowEvent::Kind::Resized &&
                 e.size() == webview::PhysicalSize{700, 760}) {
        seen.resized = true;
      }
      seen.changed.notify_all();
    });
    if (!w->set_size({700, 760}) || !w->set_outer_position({64, 48}))
      window_findings.push_back("move or resize failed");
  };
  auto check_close = [&] {
    handle->on_window_event("main", [&](webview::WindowEvent& e) {
      if (e.kind() != webview::WindowEvent::Kind::CloseRequested)
        return;
      e.prevent_close();
      (void)handle->window("main")->hide();
    });
    (void)handle->window("main")->close();
    handle->run_on_main_thread([&] {
      webview::Window* still = handle->window("main");
      if (still == nullptr)
        return window_findings.push_back("closed despite the handler");
      if (still->is_visible() != false)
        window_findings.push_back("visible after a prevented close");
      handle->exit(0);
    });
  };

  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(seen.mutex);
    finished = seen.changed.wait_for(lock, fakes::scaled(60s), [&] { return seen.complete(); });
    if (!finished) {
      handle->exit(1);
      return;
    }
    handle->run_on_main_thread(check_window);
    seen.changed.wait_for(lock, fakes::scaled(15s), [&] { return seen.moved && seen.resized; });
    handle->run_on_main_thread(check_close);
  });
  const int code = app->run();
  watchdog.join();

  std::lock_guard lock(seen.mutex);
  for (const auto& [step, report] : seen.reports) {
    EXPECT_TRUE(report.ok) << step << ": " << report.detail;
  }
  ASSERT_TRUE(finished) << "the page did not report every step in time";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(window_findings.empty()) << ::testing::PrintToString(window_findings);
  EXPECT_TRUE(seen.moved) << "no moved event at the new position";
  EXPECT_TRUE(seen.resized) << "no resized event at the new size";
  EXPECT_EQ(seen.reports["event"].detail, R"({"n":1,"text":"a\"b</script>"})");
  const webview::EmbeddedAssets assets(webview_test::kTestAssets);
  const auto hashes = assets.script_hashes("/index.html");
  EXPECT_EQ(seen.reports["csp"].detail, webview::complete_csp("default-src 'self'", hashes));
  for (const auto& caller : seen.callers)
    EXPECT_EQ(caller, "main");
  // Every value the host took from the page's calls and notices has been freed: the leak check
  // cannot see one kept, which the engine's own tables still point to.
  EXPECT_GE(webview::page_values_taken(), 3u * seen.reports.size());
  EXPECT_EQ(webview::page_values_held(), 0u);
  // So has every batch of answers and events it handed the web view, which only the leak check
  // would otherwise see kept.
  EXPECT_GE(webview::page_batches_made(), 1u);
  EXPECT_EQ(webview::page_batches_held(), 0u);
}

namespace {

// The visible "main" window on `main_page` beside the hidden "cropper" on the test page, whose
// script calls the native side as soon as it runs: what the native side saw, and when.
struct HiddenPageWatch {
  std::mutex mutex;
  std::condition_variable changed;
  bool main_ready = false;
  bool cropper_called = false;
  bool shown_task_ran = false;

  static webview::Context context(std::string main_page) {
    auto context = webview_test::test_context();
    context.config.windows.resize(2);
    context.config.windows[0].url = std::move(main_page);
    return context;
  }

  webview::Builder builder() {
    webview::Builder builder;
    builder.setup(
        [this](const webview::AppHandle& app) -> std::expected<void, webview::StartupError> {
          app.after_first_page_shown([this] { note([this] { shown_task_ran = true; }); });
          return {};
        });
    builder.invoke_handler([this](const webview::AppHandle&, webview::Invocation inv) {
      inv.reply.resolve("null");
      note([&] {
        main_ready = main_ready || (inv.caller.window_label == "main" && inv.command == "ready");
        cropper_called = cropper_called || inv.caller.window_label == "cropper";
      });
    });
    return builder;
  }

  template <typename F> void note(F change) {
    std::lock_guard lock(mutex);
    change();
    changed.notify_all();
  }
};

} // namespace

// The hidden windows' pages wait for the visible window's report of its first painted screen,
// and so does the application's work queued for that moment.
TEST_F(GtkHostUi, HiddenWindowsLoadOnceTheVisiblePageReportsItsFirstScreen) {
  auto host = webview::make_gtk_host({});
  ASSERT_TRUE(host.has_value()) << host.error().message();
  HiddenPageWatch seen;
  auto app = seen.builder().build(HiddenPageWatch::context("shown.html"), std::move(*host));
  ASSERT_TRUE(app.has_value());
  auto handle = app->handle();

  bool finished = false;
  bool cropper_called_before_go = false;
  std::thread driver([&] {
    std::unique_lock lock(seen.mutex);
    if (!seen.changed.wait_for(lock, fakes::scaled(60s), [&] { return seen.main_ready; })) {
      handle.exit(1);
      return;
    }
    // Loaded and listening, but no report yet: the hidden page waits. Not stretched on a slow
    // machine: a longer look would reach the fallback that loads hidden pages anyway.
    seen.changed.wait_for(lock, 1s, [&] { return seen.cropper_called; });
    cropper_called_before_go = seen.cropper_called || seen.shown_task_ran;
    EXPECT_TRUE(handle.emit_to("main", "go", "null"));
    finished = seen.changed.wait_for(lock, fakes::scaled(60s),
                                     [&] { return seen.cropper_called && seen.shown_task_ran; });
    handle.exit(0);
  });
  app->run();
  driver.join();

  EXPECT_TRUE(seen.main_ready) << "the main page did not start";
  EXPECT_FALSE(cropper_called_before_go) << "the hidden page loaded before the report";
  EXPECT_TRUE(finished) << "the hidden page did not load after the report";
}

// A page that never reports (no script, or one that failed) still lets the hidden pages load, a
// few seconds after its own load.
TEST_F(GtkHostUi, HiddenWindowsStillLoadWhenTheVisiblePageNeverReports) {
  auto host = webview::make_gtk_host({});
  ASSERT_TRUE(host.has_value()) << host.error().message();
  HiddenPageWatch seen;
  auto app = seen.builder().build(HiddenPageWatch::context("about.html"), std::move(*host));
  ASSERT_TRUE(app.has_value());
  auto handle = app->handle();
  bool loaded = false;
  std::thread driver([&] {
    std::unique_lock lock(seen.mutex);
    loaded = seen.changed.wait_for(lock, fakes::scaled(60s), [&] { return seen.cropper_called; });
    handle.exit(0);
  });
  app->run();
  driver.join();
  EXPECT_TRUE(loaded) << "the hidden page never loaded";
}

// A thread that asks the main thread as the loop ends, or after, is told the loop has ended: no
// task of the ended loop is left for it to wait on (which held the program's exit for ever).
TEST_F(GtkHostUi, AskingTheMainThreadAsItsLoopEndsGetsAnAnswer) {
  auto host = webview::make_gtk_host({});
  ASSERT_TRUE(host.has_value()) << host.error().message();
  HiddenPageWatch seen;
  auto app = seen.builder().build(HiddenPageWatch::context("about.html"), std::move(*host));
  ASSERT_TRUE(app.has_value());
  auto handle = app->handle();
  auto answered = std::make_shared<std::promise<bool>>();
  auto answer = answered->get_future();
  std::thread asker;
  handle.run_on_main_thread([&] {
    // The loop ends once this task returns (an exit through the handle would queue behind the
    // question); the question comes in meanwhile or after.
    gtk_main_quit();
    asker = std::thread([handle, answered] {
      answered->set_value(!handle.run_on_main_thread_sync([] { return 1; }).has_value());
    });
  });
  app->run();
  const bool ready = answer.wait_for(fakes::scaled(10s)) == std::future_status::ready;
  EXPECT_TRUE(ready) << "the asking thread still waits";
  if (!ready) {
    asker.detach();
    return;
  }
  asker.join();
  EXPECT_TRUE(answer.get()) << "the question reports the loop's end";
}

// The application ends on the main thread with its App, whichever thread lets go of its last
// handle: its windows and their web views are gone by then, and a handle let go later on another
// thread ends nothing of them there (WebKit aborts when a view ends off its thread).
TEST_F(GtkHostUi, AHandleLetGoOnAnotherThreadAfterTheEndEndsNoWindowThere) {
  auto host = webview::make_gtk_host({});
  ASSERT_TRUE(host.has_value()) << host.error().message();
  HiddenPageWatch seen;
  std::promise<void> app_ended;
  std::thread holder;
  {
    auto app = seen.builder().build(HiddenPageWatch::context("shown.html"), std::move(*host));
    ASSERT_TRUE(app.has_value());
    // The thread ends the run once the page has started, and holds its handle past the App.
    holder = std::thread([&seen, handle = app->handle(), ended = app_ended.get_future()] {
      {
        std::unique_lock lock(seen.mutex);
        seen.changed.wait_for(lock, fakes::scaled(60s), [&] { return seen.main_ready; });
      }
      handle.exit(0);
      ended.wait();
    });
    app->run();
  }
  const auto windows_named = [](const char* title) {
    int count = 0;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* it = toplevels; it != nullptr; it = it->next) {
      const char* shown = gtk_window_get_title(GTK_WINDOW(it->data));
      count += shown != nullptr && std::string_view(shown) == title ? 1 : 0;
    }
    g_list_free(toplevels);
    return count;
  };
  EXPECT_EQ(windows_named("main"), 0) << "the window outlived the application";
  app_ended.set_value();
  holder.join();
}

// Events emitted faster than the page takes them travel in batches: each still reaches the
// page's listener once, whole and in order, with texts that look like the batch's own framing,
// characters outside the Basic Multilingual Plane and one long line; a listener that ended its
// subscription gets none.
TEST_F(GtkHostUi, ABurstOfEventsReachesThePageWholeAndInOrder) {
  auto host = webview::make_gtk_host({});
  ASSERT_TRUE(host.has_value()) << host.error().message();
  auto context = webview_test::test_context();
  context.config.windows.resize(1);
  context.config.windows[0].url = "burst.html";

  const std::vector<std::string> samples{"",
                                         "12:34",
                                         ":",
                                         "7:abcdefg",
                                         "caf\u00e9 \u65e5\u672c",
                                         "\U0001D11E clef \U0001F600",
                                         "quote \" and \\ backslash",
                                         std::string("nul \0 inside", 12)};
  constexpr int kEvents = 3000;
  nlohmann::json expected = nlohmann::json::array();
  for (int i = 0; i < kEvents; ++i) {
    const std::string text =
        i == kEvents / 2 ? std::string(70'000, 'x') : samples[i % samples.size()];
    expected.push_back({{"i", i}, {"text", text}});
  }

  std::optional<webview::AppHandle> handle;
  std::mutex mutex;
  std::optional<nlohmann::json> burst;
  std::thread emitter;
  webview::Builder builder;
  builder.invoke_handler([&](const webview::AppHandle&, webview::Invocation inv) {
    if (inv.command == "echo") {
      inv.reply.resolve(inv.args_json);
    } else if (inv.command == "listening") {
      inv.reply.resolve("null");
      emitter = std::thread([&] {
        for (int i = 0; i < kEvents; ++i) {
          EXPECT_TRUE(handle->emit("line", expected[i].dump()));
          if (i % 500 == 0) {
            EXPECT_TRUE(handle->emit("gone", "null"));
          }
        }
        EXPECT_TRUE(handle->emit("end", "null"));
      });
    } else if (inv.command == "burst") {
      inv.reply.resolve("null");
      std::lock_guard lock(mutex);
      burst = nlohmann::json::parse(inv.args_json);
      handle->exit(0);
    } else {
      inv.reply.reject_text(webview::unknown_command_message(inv.command));
    }
  });
  auto app = builder.build(std::move(context), std::move(*host));
  ASSERT_TRUE(app.has_value());
  handle = app->handle();
  std::thread watchdog([&] {
    const auto rounds = fakes::scaled(60s) / 100ms;
    for (int waited = 0; waited < rounds; ++waited) {
      {
        std::lock_guard lock(mutex);
        if (burst)
          return;
      }
      std::this_thread::sleep_for(100ms);
    }
    handle->exit(1);
  });
  const int code = app->run();
  watchdog.join();
  if (emitter.joinable())
    emitter.join();

  ASSERT_EQ(code, 0) << "the page did not report the burst in time";
  ASSERT_TRUE(burst.has_value());
  EXPECT_EQ(burst->at("gone"), 0);
  EXPECT_EQ(burst->at("echoed"), nlohmann::json({{"after", kEvents}}));
  const auto& lines = burst->at("lines");
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    ASSERT_EQ(lines[i], expected[i]) << "event " << i;
}

namespace {

std::vector<GtkWidget*> children_of(GtkWidget* container) {
  std::vector<GtkWidget*> out;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* it = list; it != nullptr; it = it->next)
    out.push_back(GTK_WIDGET(it->data));
  g_list_free(list);
  return out;
}

} // namespace

TEST_F(GtkHostUi, AWindowMenuBarSitsAboveThePageAndReportsItsItems) {
  auto host = webview::make_gtk_host({});
  ASSERT_TRUE(host.has_value()) << host.error().message();
  auto context = webview_test::test_context();
  context.config.windows.resize(1);
  webview::Builder builder;
  auto app = builder.build(std::move(context), std::move(*host));
  ASSERT_TRUE(app.has_value());
  auto handle = app->handle();

  std::vector<std::string> findings, chosen;
  handle.run_on_main_thread([&] {
    auto* window = dynamic_cast<webview::GtkHostWindow*>(handle.window("main"));
    webview::NativeMenus* menus = handle.native_menus();
    if (window == nullptr || menus == nullptr) {
      findings.push_back("no GTK window or no native menus");
      return handle.exit(1);
    }
    const std::vector<webview::MenuEntry> entries{
        webview::MenuEntry::submenu("file", "File", {webview::MenuEntry::item("open", "Open")}),
        webview::MenuEntry::item("help", "Help")};
    auto record = [&](const std::string& id) { chosen.push_back(id); };
    if (!menus->set_window_menu(*window, entries, record))
      findings.push_back("the bar was refused");
    GtkWidget* bar = window->menu_bar();
    if (bar == nullptr || !GTK_IS_MENU_BAR(bar))
      return findings.push_back("no menu bar"), handle.exit(1);
    const auto page_column = children_of(gtk_widget_get_parent(bar));
    if (page_column.size() != 2 || page_column[0] != bar ||
        page_column[1] != GTK_WIDGET(window->view()))
      findings.push_back("the bar is not above the page");
    const auto top = children_of(bar);
    if (top.size() != 2)
      return findings.push_back("the bar holds " + std::to_string(top.size())), handle.exit(1);
    gtk_menu_item_activate(GTK_MENU_ITEM(top[1]));
    const auto file_items = children_of(gtk_menu_item_get_submenu(GTK_MENU_ITEM(top[0])));
    if (file_items.size() == 1)
      gtk_menu_item_activate(GTK_MENU_ITEM(file_items[0]));
    if (!menus->set_window_menu(*window, std::nullopt, record) || window->menu_bar() != nullptr)
      findings.push_back("the bar stayed");
    handle.exit(0);
  });
  const int code = app->run();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(findings.empty()) << ::testing::PrintToString(findings);
  EXPECT_EQ(chosen, (std::vector<std::string>{"help", "open"}));
}
