// The session commands over a running application's registry: the list with project names,
// renames, kills that check whose process they end, restarts and the refusals.
#include "desktop/bindings/builder.hpp"
#include "desktop/commands/sessions/session_commands.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/events/typed_events.hpp"
#include "desktop/session/persist.hpp"
#include "desktop/session/registry.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace desktop::commands {
namespace {

using session::SessionRegistry;
using namespace std::chrono_literals;

TEST(CustomName, IsTrimmedEmptiedAndCutByCharacters) {
  struct Case {
    std::optional<std::string> typed;
    std::optional<std::string> stored;
  };
  const std::string long_ascii(200, 'a');
  std::string long_multibyte;
  for (int i = 0; i < 130; ++i)
    long_multibyte += "\xC3\xA9"; // é
  const Case cases[] = {
      {std::nullopt, std::nullopt},        {"", std::nullopt},
      {" \t\u3000 ", std::nullopt},        {"  shot 10 pass  ", "shot 10 pass"},
      {long_ascii, std::string(120, 'a')}, {long_multibyte, long_multibyte.substr(0, 240)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(session::normalize_custom_name(c.typed), c.stored) << c.typed.value_or("(null)");
}

class SessionCommands : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(db::init_db_with_recovery());
    // A rename announces itself: the events are mounted as at start-up.
    app_.on_main([this] {
      events::mount_event_registry(app_.handle(), bindings::build_bindings().event_payloads());
      return 0;
    });
  }

  context::CommandContext context() {
    handle_.emplace(app_.handle());
    return context::CommandContext{&*handle_};
  }
  SessionRegistry registry() { return app_.handle().state<SessionRegistry>(); }

  fakes::TempHome home_;
  fakes::HeadlessApp app_{[] {
    webview::Builder builder;
    builder.manage(SessionRegistry{});
    return builder;
  }()};
  std::optional<webview::AppHandle> handle_;
};

TEST_F(SessionCommands, ListsEverySessionWithItsProjectsName) {
  EXPECT_TRUE(sessions_list(context())->empty());
  auto db = db::open_db();
  ASSERT_TRUE(db);
  Project project;
  project.id = "p-1";
  project.name = "Forest";
  project.houdini_version = "20.5";
  ASSERT_TRUE(db::insert_project(*db, project, std::nullopt));
  registry().register_new_session("p-1", SessionSource::Spawned);
  registry().register_new_session("deleted", SessionSource::Adopted);
  registry().register_new_session(std::nullopt, SessionSource::Adopted);
  auto listed = sessions_list(context());
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 3u);
  std::map<std::optional<std::string>, std::optional<std::string>> names;
  for (const auto& view : *listed)
    names[view.session.project_id] = view.project_name;
  EXPECT_EQ(names["p-1"], "Forest");
  EXPECT_EQ(names["deleted"], std::nullopt);
  EXPECT_EQ(names[std::nullopt], std::nullopt);

  // Deleted while its Houdini runs: the session keeps the name it had.
  ASSERT_TRUE(db::delete_project_row(*db, "p-1"));
  listed = sessions_list(context());
  ASSERT_TRUE(listed.has_value());
  names.clear();
  for (const auto& view : *listed)
    names[view.session.project_id] = view.project_name;
  EXPECT_EQ(names["p-1"], "Forest");
}

TEST_F(SessionCommands, RenameStoresTheNormalizedNameAndSavesIt) {
  const auto ids = registry().register_new_session("p", SessionSource::Spawned);
  ASSERT_TRUE(sessions_set_name(context(), ids.session_id, "  hero shot  "));
  EXPECT_EQ(registry().get_session(ids.session_id)->custom_name, "hero shot");
  EXPECT_EQ(session::load_sessions_snapshot().at(0).custom_name, "hero shot");
  ASSERT_TRUE(sessions_set_name(context(), ids.session_id, "   "));
  EXPECT_FALSE(registry().get_session(ids.session_id)->custom_name);

  auto unknown = sessions_set_name(context(), "nope", "x");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(unknown.error().message, "Unknown session");
}

TEST_F(SessionCommands, KillEndsOnlyTheSessionsOwnProcess) {
  // A program that now holds the session's process id is not the session's Houdini.
  platform::SpawnOptions sleeper;
  sleeper.program = "sleep";
  sleeper.args = {"30"};
  auto other = platform::spawn(sleeper);
  ASSERT_TRUE(other.has_value());
  const auto reused = registry().register_new_session("p", SessionSource::Spawned);
  registry().update_session(reused.session_id, [&](Session& s) {
    s.pid = static_cast<std::uint32_t>(other->pid());
    s.exe_path = "/opt/hfs20.5/bin/houdini";
  });
  ASSERT_TRUE(sessions_kill(context(), reused.session_id));
  EXPECT_TRUE(platform::is_alive(other->pid()));
  EXPECT_TRUE(registry().get_session(reused.session_id)) << "the record waits for the exit";

  // The session's own program is ended.
  const auto own = registry().register_new_session("p", SessionSource::Spawned);
  registry().update_session(own.session_id, [&](Session& s) {
    s.pid = static_cast<std::uint32_t>(other->pid());
    s.exe_path =
        std::filesystem::canonical("/proc/" + std::to_string(other->pid()) + "/exe").string();
  });
  ASSERT_TRUE(sessions_kill(context(), own.session_id));
  auto status = other->wait_for(fakes::scaled(5s));
  ASSERT_TRUE(status && *status);
  EXPECT_EQ((*status)->code, -9);

  // A session without a process is simply dropped.
  const auto bare = registry().register_new_session(std::nullopt, SessionSource::Adopted);
  ASSERT_TRUE(sessions_kill(context(), bare.session_id));
  EXPECT_FALSE(registry().get_session(bare.session_id));
  EXPECT_EQ(sessions_kill(context(), "nope").error().message, "Unknown session");
}

TEST_F(SessionCommands, FocusNeedsAProcessAndAWindow) {
  const auto bare = registry().register_new_session(std::nullopt, SessionSource::Adopted);
  EXPECT_EQ(sessions_focus(context(), bare.session_id).error().message,
            "Session has no process to focus yet");
  registry().update_session(bare.session_id, [](Session& s) { s.pid = 1; });
  EXPECT_EQ(sessions_focus(context(), bare.session_id).error().message,
            "No visible Houdini window found for this session yet");
  EXPECT_EQ(sessions_focus(context(), "nope").error().message, "Unknown session");
}

// The window search is the window system's; here the test answers it.
TEST_F(SessionCommands, FocusAsksForTheSessionsProcessWindow) {
  std::vector<std::uint32_t> asked;
  bool shown = false;
  const session::FocusProcessWindow search = [&](std::uint32_t pid) {
    asked.push_back(pid);
    return shown;
  };
  const auto session = registry().register_new_session("p-1", SessionSource::Spawned);
  EXPECT_EQ(sessions_focus(context(), session.session_id, search).error().message,
            "Session has no process to focus yet");
  EXPECT_TRUE(asked.empty());
  registry().update_session(session.session_id, [](Session& s) { s.pid = 4242; });
  const auto hidden = sessions_focus(context(), session.session_id, search);
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(hidden.error().message, "No visible Houdini window found for this session yet");
  shown = true;
  EXPECT_TRUE(sessions_focus(context(), session.session_id, search).has_value());
  EXPECT_EQ(asked, (std::vector<std::uint32_t>{4242, 4242}));
}

TEST_F(SessionCommands, RestartRelaunchesInTheSessionsModeWithItsScene) {
  struct Launch {
    std::string project;
    bool dev;
    std::optional<std::string> hip;
  };
  std::vector<Launch> launches;
  const RelaunchProject relaunch = [&](const context::CommandContext&, const std::string& project,
                                       bool dev, const std::optional<std::string>& hip) {
    launches.push_back({project, dev, hip});
    LaunchResult launched;
    launched.success = true;
    launched.process_id = 7;
    return std::expected<LaunchResult, AppError>(launched);
  };
  const auto dev = registry().register_new_session("p-dev", SessionSource::Spawned);
  registry().update_session(dev.session_id, [](Session& s) {
    s.use_dev_overrides = true;
    s.hip_file = "/shots/a.hip";
  });
  auto result = restart_session(context(), dev.session_id, std::nullopt, relaunch);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->process_id, 7u);
  ASSERT_TRUE(restart_session(context(), dev.session_id, false, relaunch));
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_TRUE(launches[0].dev) << "the mode it was launched in";
  EXPECT_FALSE(launches[1].dev) << "the mode asked for";
  EXPECT_EQ(launches[0].hip, "/shots/a.hip");
  EXPECT_TRUE(registry().get_session(dev.session_id)) << "the old record stays";

  const auto no_project = registry().register_new_session(std::nullopt, SessionSource::Adopted);
  EXPECT_EQ(
      restart_session(context(), no_project.session_id, std::nullopt, relaunch).error().message,
      "Session has no project to restart");
  EXPECT_EQ(restart_session(context(), "nope", std::nullopt, relaunch).error().message,
            "Unknown session");
  EXPECT_EQ(launches.size(), 2u);
}

} // namespace
} // namespace desktop::commands
