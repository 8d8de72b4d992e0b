#include "fakes/test_time.hpp"
#include "test_support.hpp"
#include "webview/menu/menu_registry.hpp"
#include "webview/plugins/deep_link/deep_link_plugin.hpp"
#include "webview/tray/tray_icon.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using webview::Builder;
using webview::Invocation;
using webview_test::RunningApp;

namespace {

struct Counter {
  int value = 0;
};
struct Flag {
  bool on = true;
};

webview::PageReply wait(std::future<webview::PageReply> f) {
  // A call left unanswered fails the test instead of hanging it.
  if (f.wait_for(fakes::scaled(5s)) != std::future_status::ready) {
    ADD_FAILURE() << "no answer within 5 s";
    return {false, "\"no answer\""};
  }
  return f.get();
}

Builder echo_builder() {
  Builder b;
  b.invoke_handler([](const webview::AppHandle&, Invocation inv) {
    if (inv.command == "echo") {
      inv.reply.resolve(inv.args_json);
    } else if (inv.command == "whoami") {
      inv.reply.resolve("\"" + inv.caller.window_label + "\"");
    } else if (inv.command == "fail") {
      inv.reply.reject(
          R"({"code":"validation_error","message":"bad","status":null,"details":null})");
    } else if (inv.command == "twice") {
      inv.reply.resolve("1");
      inv.reply.resolve("2");
    } else if (inv.command == "silent") {
      // drops its reply
    } else if (inv.command == "throw") {
      throw std::runtime_error("boom");
    } else {
      inv.reply.reject_text(webview::unknown_command_message(inv.command));
    }
  });
  return b;
}

} // namespace

TEST(ManagedState, IsFoundByTypeAndLentByReference) {
  Builder b;
  b.manage(Counter{3}).manage(Flag{true});
  RunningApp app(std::move(b));
  EXPECT_EQ(app.handle().state<Counter>().value, 3);
  app.handle().state<Counter>().value = 4;
  EXPECT_EQ(app.handle().state<Counter>().value, 4);
  EXPECT_TRUE(app.handle().state<Flag>().on);
  EXPECT_EQ(app.handle().try_state<std::string>(), nullptr);
}

TEST(ManagedStateDeathTest, ManagingATypeTwiceIsFatal) {
  EXPECT_EXIT(
      {
        Builder b;
        b.manage(Counter{1});
        b.manage(Counter{2});
      },
      testing::ExitedWithCode(101), "is already being managed");
}

TEST(Bridge, InvokeReachesTheDispatcherAndTheReplyKeepsKeyOrder) {
  RunningApp app(echo_builder());
  const auto reply =
      wait(app.host().invoke("main", "echo", R"({"zebra":1,"apple":{"b":2,"a":1}})"));
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.value_json, R"({"zebra":1,"apple":{"b":2,"a":1}})");
  EXPECT_EQ(wait(app.host().invoke("cropper", "whoami")).value_json, "\"cropper\"");
  // Application commands reach the dispatcher from every window of ours, logs included.
  EXPECT_TRUE(wait(app.host().invoke("logs", "echo", "{}")).ok);
}

TEST(Bridge, FailuresUnknownCommandsAndLostRepliesAnswerOnce) {
  RunningApp app(echo_builder());
  const auto failed = wait(app.host().invoke("main", "fail"));
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value_json,
            R"({"code":"validation_error","message":"bad","status":null,"details":null})");
  const auto unknown = wait(app.host().invoke("main", "no_such_command"));
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.value_json, "\"Command no_such_command not found\"");
  const auto twice = wait(app.host().invoke("main", "twice"));
  EXPECT_TRUE(twice.ok);
  EXPECT_EQ(twice.value_json, "1");
  const auto silent = wait(app.host().invoke("main", "silent"));
  EXPECT_FALSE(silent.ok);
  EXPECT_EQ(silent.value_json, "\"Command silent returned no answer\"");
  const auto thrown = wait(app.host().invoke("main", "throw"));
  EXPECT_FALSE(thrown.ok);
  EXPECT_EQ(thrown.value_json, "\"Command throw failed unexpectedly: boom\"");
  EXPECT_TRUE(wait(app.host().invoke("main", "echo", "1")).ok) << "the program goes on";
  EXPECT_EQ(app.host().stray_replies("main"), 0u);
}

TEST(Bridge, RepliesFromManyThreadsEachArriveOnce) {
  Builder b;
  b.invoke_handler([](const webview::AppHandle&, Invocation inv) {
    std::thread([reply = inv.reply, args = inv.args_json] { reply.resolve(args); }).detach();
  });
  RunningApp app(std::move(b));
  std::vector<std::future<webview::PageReply>> calls;
  for (int i = 0; i < 200; ++i) {
    calls.push_back(app.host().invoke("main", "n", std::to_string(i)));
  }
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(wait(std::move(calls[i])).value_json, std::to_string(i));
  EXPECT_EQ(app.host().stray_replies("main"), 0u);
}

TEST(Bridge, FrameworkCommandsAreCheckedAgainstTheAllowList) {
  std::atomic<int> dispatched{0};
  Builder b;
  b.invoke_handler([&](const webview::AppHandle&, Invocation inv) {
    ++dispatched;
    inv.reply.resolve("null");
  });
  RunningApp app(std::move(b));
  struct Case {
    const char* window;
    const char* command;
    const char* url;
    const char* refusal; // nullptr: the call is not refused by the allow-list
  } cases[] = {
      {"logs", "plugin:event|emit", "app://localhost/index.html",
       "\"Command plugin:event|emit not allowed by ACL\""},
      {"main", "plugin:window|set_title", "app://localhost/index.html",
       "\"Command plugin:window|set_title not allowed by ACL\""},
      {"main", "plugin:log|log", "app://localhost/index.html",
       "\"Command plugin:log|log not allowed by ACL\""},
      {"main", "plugin:event|emit", "https://example.com/",
       "\"Command plugin:event|emit not allowed by ACL\""},
      {"main", "read_app_log", "https://example.com/",
       "\"Command read_app_log not allowed by ACL\""},
      {"main", "plugin:app|version", "app://localhost/index.html", nullptr},
  };
  for (const auto& c : cases) {
    const auto reply = wait(app.host().invoke(c.window, c.command, R"({"event":"x"})", c.url));
    if (c.refusal != nullptr) {
      EXPECT_FALSE(reply.ok) << c.command;
      EXPECT_EQ(reply.value_json, c.refusal);
    } else {
      EXPECT_TRUE(reply.ok);
      EXPECT_EQ(reply.value_json, "\"1.2.3\"");
    }
  }
  EXPECT_EQ(dispatched.load(), 0);
}

TEST(CoreModules, AnswerAboutTheAppAndTheCallersWindow) {
  RunningApp app{Builder{}};
  auto& host = app.host();
  struct Case {
    const char* window;
    const char* command;
    const char* args;
    const char* value;
  } cases[] = {
      {"main", "plugin:app|name", "{}", "\"Test\""},
      {"cropper", "plugin:app|version", "{}", "\"1.2.3\""},
      {"main", "plugin:window|title", "{}", "\"main\""},
      {"cropper", "plugin:window|title", "{}", "\"cropper\""},
      {"main", "plugin:window|is_visible", "{}", "true"},
      {"main", "plugin:window|is_visible", R"({"label":"cropper"})", "false"},
      {"main", "plugin:window|get_all_windows", "{}", R"(["main","cropper","logs"])"},
      {"main", "plugin:window|is_decorated", "{}", "true"},
      {"main", "plugin:window|monitor_from_point", R"({"x":-5,"y":10})", "null"},
      {"main", "plugin:webview|webview_size", "{}", R"({"width":800,"height":600})"},
      {"cropper", "plugin:webview|get_all_webviews", "{}",
       R"([{"label":"main","windowLabel":"main"},{"label":"cropper","windowLabel":"cropper"},)"
       R"({"label":"logs","windowLabel":"logs"}])"},
  };
  for (const auto& c : cases) {
    const auto reply = wait(host.invoke(c.window, c.command, c.args));
    EXPECT_TRUE(reply.ok) << c.command << ": " << reply.value_json;
    EXPECT_EQ(reply.value_json, c.value) << c.command << " from " << c.window;
  }
  const std::string monitor = R"({"name":"headless-0","size":{"width":1920,"height":1080},)"
                              R"("position":{"x":0,"y":0},"scaleFactor":1.0})";
  for (const char* command : {"plugin:window|current_monitor", "plugin:window|primary_monitor"}) {
    EXPECT_EQ(wait(host.invoke("main", command)).value_json, monitor) << command;
  }
  EXPECT_EQ(wait(host.invoke("main", "plugin:window|monitor_from_point", R"({"x":10,"y":10})"))
                .value_json,
            monitor);
  ASSERT_TRUE(wait(host.invoke("main", "plugin:window|internal_toggle_maximize")).ok);
  EXPECT_EQ(wait(host.invoke("main", "plugin:window|is_maximized")).value_json, "true");
  EXPECT_EQ(wait(host.invoke("main", "plugin:window|is_visible", R"({"label":"nope"})")).value_json,
            "\"window not found\"");
  // Arguments of the wrong type fail the call; the application keeps running.
  for (const char* args : {R"({"x":"10","y":10})", R"({"x":10})", "[]"}) {
    const auto reply = wait(host.invoke("main", "plugin:window|monitor_from_point", args));
    EXPECT_FALSE(reply.ok) << args;
    EXPECT_EQ(reply.value_json, "\"invalid arguments for plugin:window|monitor_from_point\"")
        << args;
  }
  EXPECT_EQ(wait(host.invoke("main", "plugin:window|title")).value_json, "\"main\"");
}

TEST(Events, ReachListenersAsEventIdAndPayload) {
  RunningApp app{Builder{}};
  auto& host = app.host();
  const auto listen =
      wait(host.invoke("main", "plugin:event|listen",
                       R"({"event":"session-changed-event","target":{"kind":"Any"},"handler":7})"));
  ASSERT_TRUE(listen.ok) << listen.value_json;
  ASSERT_TRUE(wait(host.invoke("logs", "plugin:event|listen",
                               R"({"event":"dev-build-line","target":{"kind":"Any"},"handler":3})"))
                  .ok);

  ASSERT_TRUE(app.handle().emit("session-changed-event", R"({"b":1,"a":"</script>\u2028"})"));
  ASSERT_TRUE(host.wait_for_events("main", 1, fakes::scaled(5s)));
  const auto events = host.events("main");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "session-changed-event");
  EXPECT_EQ(events[0].handler, 7u);
  EXPECT_EQ(std::to_string(events[0].id), listen.value_json);
  // The page gets the payload as data: same keys, same order, the text unharmed.
  EXPECT_EQ(events[0].payload_json, "{\"b\":1,\"a\":\"</script>\xE2\x80\xA8\"}");
  EXPECT_TRUE(host.events("logs").empty());

  // emit_to reaches only that window's listeners.
  ASSERT_TRUE(app.handle().emit_to("main", "dev-build-line", "1"));
  ASSERT_TRUE(app.handle().emit_to("logs", "dev-build-line", "2"));
  ASSERT_TRUE(host.wait_for_events("logs", 1, fakes::scaled(5s)));
  EXPECT_EQ(host.events("logs").at(0).payload_json, "2");
  EXPECT_EQ(host.events("main").size(), 1u);

  // A page's own emit is broadcast (the cropper answers the main window this way).
  ASSERT_TRUE(wait(host.invoke("cropper", "plugin:event|emit",
                               R"({"event":"session-changed-event","payload":{"z":0,"y":[1]}})"))
                  .ok);
  ASSERT_TRUE(host.wait_for_events("main", 2, fakes::scaled(5s)));
  EXPECT_EQ(host.events("main").at(1).payload_json, R"({"z":0,"y":[1]})");

  const auto not_json = app.handle().emit("session-changed-event", "{not json");
  ASSERT_FALSE(not_json);
  EXPECT_EQ(not_json.error().message(), "the payload of event 'session-changed-event' is not JSON");
  const auto bad_name = app.handle().emit_to("main", "bad name!", "null");
  ASSERT_FALSE(bad_name);
  EXPECT_TRUE(bad_name.error().is<webview::InvalidEventName>());
  EXPECT_EQ(bad_name.error().message(), "invalid event name 'bad name!'");
}

TEST(Events, UnlistenAndReloadEndSubscriptions) {
  RunningApp app{Builder{}};
  auto& host = app.host();
  const auto a =
      wait(host.invoke("main", "plugin:event|listen", R"({"event":"tick","handler":1})"));
  ASSERT_TRUE(
      wait(host.invoke("main", "plugin:event|listen", R"({"event":"tock","handler":2})")).ok);
  ASSERT_TRUE(wait(host.invoke("main", "plugin:event|unlisten",
                               R"({"event":"tick","eventId":)" + a.value_json + "}"))
                  .ok);
  ASSERT_TRUE(app.handle().emit("tick", "1"));
  ASSERT_TRUE(app.handle().emit("tock", "2"));
  ASSERT_TRUE(host.wait_for_events("main", 1, fakes::scaled(5s)));
  EXPECT_EQ(host.events("main").at(0).event, "tock");

  host.reload("main");
  app.on_main([] { return 0; });
  ASSERT_TRUE(app.handle().emit("tock", "3"));
  app.on_main([] { return 0; });
  EXPECT_TRUE(host.events("main").empty());

  const auto bad =
      wait(host.invoke("main", "plugin:event|listen", R"({"event":"a b","handler":1})"));
  EXPECT_FALSE(bad.ok);
}

// Work a plugin holds back for the first paint runs once the pages are there, on the main
// thread; asked for later, it runs at once.
TEST(RunSequence, PluginsThenSetupOnTheMainThreadThenExitCallbackOnce) {
  struct Recorder final : webview::Plugin {
    std::vector<std::string>* log;
    std::string label;
    Recorder(std::vector<std::string>* l, std::string n) : log(l), label(std::move(n)) {}
    std::string_view name() const override { return label; }
    std::expected<void, webview::StartupError> initialize(const webview::AppHandle& app) override {
      log->push_back("init " + label);
      app.after_first_page_shown([this, app] {
        log->push_back("after first page " + label +
                       " windows=" + std::to_string(app.window_labels().size()));
      });
      return {};
    }
    void invoke(const webview::AppHandle&, Invocation inv) override {
      inv.reply.resolve("\"" + label + ":" + inv.command + "\"");
    }
  };
  std::vector<std::string> log;
  std::thread::id setup_thread;
  int exits = 0;
  Builder b;
  b.plugin(std::make_unique<Recorder>(&log, "first"));
  b.plugin(std::make_unique<Recorder>(&log, "second"));
  b.setup([&](const webview::AppHandle& app) -> std::expected<void, webview::StartupError> {
    log.push_back("setup windows=" + std::to_string(app.window_labels().size()));
    setup_thread = std::this_thread::get_id();
    return {};
  });
  std::thread::id loop_thread;
  {
    RunningApp app(std::move(b), [&](const webview::AppHandle&, webview::RunEvent e) {
      if (e == webview::RunEvent::Exit)
        ++exits;
    });
    loop_thread = app.on_main([] { return std::this_thread::get_id(); });
    app.on_main([&, handle = app.handle()] {
      handle.after_first_page_shown([&] { log.push_back("later, at once"); });
      log.push_back("asked later");
      return 0;
    });
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(app.stop(3), 3);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"init first", "init second",
                                           "after first page first windows=3",
                                           "after first page second windows=3", "setup windows=3",
                                           "later, at once", "asked later"}));
  EXPECT_EQ(setup_thread, loop_thread);
  EXPECT_EQ(exits, 1);
}

// Window handlers, menu listeners, page menu handlers, a tray icon's and a plugin's listeners
// usually keep the application's handle; the application still ends, with everything it
// manages, once its owner lets go, even where its managed state keeps the icon.
TEST(RunSequence, HandlersHoldingTheHandleDoNotKeepTheApplicationAlive) {
  auto managed = std::make_shared<Counter>();
  const std::weak_ptr<Counter> watch = managed;
  Builder b;
  b.manage_shared(std::move(managed));
  b.plugin(webview::make_deep_link_plugin({.register_at_start = false}));
  {
    RunningApp app(std::move(b));
    app.on_main([handle = app.handle()] {
      handle.plugin<webview::DeepLinkPlugin>()->on_open_url(
          [handle](const std::string&) { (void)handle.context(); });
      handle.on_window_event("main", [handle](webview::WindowEvent&) { (void)handle.context(); });
      handle.menus().on_menu_event([handle](const std::string&) { (void)handle.context(); });
      handle.menus().set_page_handler(
          "quit", webview::Channel([handle](std::string) { (void)handle.context(); }, 1));
      auto icon = handle.trays().create({});
      EXPECT_TRUE(icon);
      (*icon)->on_menu_event([handle](const std::string&) { (void)handle.context(); });
      handle.manage(std::shared_ptr<webview::TrayIcon>(*icon));
      return 0;
    });
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
}

// An exit asked again once the loop has ended (a second quit, or the owner's stop after the
// application quit by itself) is never served; waiting in the queue it does not keep the
// application alive.
TEST(RunSequence, AnExitAskedTwiceDoesNotKeepTheApplicationAlive) {
  auto managed = std::make_shared<Counter>();
  const std::weak_ptr<Counter> watch = managed;
  Builder b;
  b.manage_shared(std::move(managed));
  {
    RunningApp app(std::move(b));
    app.on_main([handle = app.handle()] {
      handle.exit(0);
      handle.exit(1);
      return 0;
    });
    EXPECT_EQ(app.stop(2), 0);
  }
  EXPECT_TRUE(watch.expired());
}

TEST(RunSequence, BuildingRefusesAMissingHostAndAPluginAddedTwice) {
  struct Named final : webview::Plugin {
    std::string_view name() const override { return "opener"; }
  };
  Builder twice;
  twice.plugin(std::make_unique<Named>());
  twice.plugin(std::make_unique<Named>());
  const auto duplicate =
      twice.build(webview_test::test_context(), std::make_unique<webview::HeadlessHost>());
  ASSERT_FALSE(duplicate);
  EXPECT_TRUE(duplicate.error().is<webview::PluginAddedTwice>());
  EXPECT_EQ(duplicate.error().message(), "plugin opener added twice");

  const auto no_host = Builder{}.build(webview_test::test_context(), nullptr);
  ASSERT_FALSE(no_host);
  EXPECT_EQ(no_host.error().message(), "no host to run the application on");
}

TEST(Windows, CloseRequestsCanBePreventedAndWindowsAreFoundByLabel) {
  RunningApp app{Builder{}};
  auto handle = app.handle();
  app.on_main([&] {
    EXPECT_NE(handle.window("cropper"), nullptr);
    EXPECT_FALSE(*handle.window("cropper")->is_visible());
    EXPECT_TRUE(*handle.window("main")->is_visible());
    handle.on_window_event("main", [&](webview::WindowEvent& e) {
      if (e.kind() == webview::WindowEvent::Kind::CloseRequested) {
        e.prevent_close();
        (void)handle.window("main")->hide();
      }
    });
    return 0;
  });
  app.host().request_close("main");
  app.host().request_close("logs");
  app.on_main([] { return 0; });
  app.on_main([&] {
    EXPECT_NE(handle.window("main"), nullptr);
    if (handle.window("main") != nullptr) {
      EXPECT_FALSE(*handle.window("main")->is_visible());
    }
    EXPECT_EQ(handle.window("logs"), nullptr);
    return 0;
  });
  EXPECT_EQ(wait(app.host().invoke("logs", "echo")).value_json, "\"no such page\"");
}

TEST(Windows, CommandsOnOtherThreadsAskTheMainThread) {
  Builder b;
  b.invoke_handler([](const webview::AppHandle& app, Invocation inv) {
    // A handler runs on a runtime thread; windows answer on the main thread only.
    const auto visible = app.run_on_main_thread_sync([&] {
      EXPECT_TRUE(app.on_main_thread());
      (void)app.window("logs")->show();
      return *app.window("logs")->is_visible();
    });
    EXPECT_FALSE(app.on_main_thread());
    inv.reply.resolve(visible.value_or(false) ? "true" : "false");
  });
  RunningApp app(std::move(b));
  EXPECT_EQ(wait(app.host().invoke("main", "logs_open")).value_json, "true");
  EXPECT_TRUE(app.handle()
                  .run_on_main_thread_sync([&] { return app.handle().on_main_thread(); })
                  .value_or(false));
}

// A thread that asks the main thread as the loop ends (an exit requested meanwhile) is told the
// loop has ended, and so is one that asks later: neither waits for ever, which would hold the
// application's exit, which waits for that thread.
TEST(Windows, AskingTheMainThreadAsItsLoopEndsGetsAnAnswer) {
  RunningApp app{Builder{}};
  auto hold = std::make_shared<std::latch>(1);
  app.handle().run_on_main_thread([hold] { hold->wait(); });
  auto answered = std::make_shared<std::promise<bool>>();
  auto answer = answered->get_future();
  std::thread asker([handle = app.handle(), answered] {
    const auto asked = handle.run_on_main_thread_sync([] { return 1; });
    answered->set_value(!asked.has_value());
  });
  // The loop is held, so the question is queued behind the exit taking effect.
  app.host().exit(0);
  hold->count_down();
  const bool ready = answer.wait_for(fakes::scaled(10s)) == std::future_status::ready;
  EXPECT_TRUE(ready) << "the asking thread still waits";
  if (!ready) {
    asker.detach();
    return;
  }
  asker.join();
  EXPECT_TRUE(answer.get()) << "the question reports the loop's end";
  EXPECT_EQ(app.stop(0), 0);
  const auto later = app.handle().run_on_main_thread_sync([] { return 1; });
  ASSERT_FALSE(later.has_value());
  EXPECT_EQ(later.error().message(), "the application's main loop has ended");
}
