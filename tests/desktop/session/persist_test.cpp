// The snapshot file sessions.json: its form, its reading and its faults.
#include "desktop/session/persist.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/temp_home.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace desktop::session {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(SessionSnapshot, AnEmptyRegistryWritesTwoCharacters) {
  fakes::TempHome home;
  SessionRegistry registry;
  persist_sessions_snapshot(registry);
  EXPECT_EQ(read_file(home.path() / ".brackenfold/sessions.json"), "[]");
}

TEST(SessionSnapshot, RecordsArePrettyPrintedWithoutSecretsAndReadBack) {
  fakes::TempHome home;
  SessionRegistry registry;
  const auto ids = registry.register_new_session("p1", SessionSource::Spawned);
  registry.update_session(ids.session_id, [](Session& s) {
    s.pid = 42;
    s.owned = true;
  });
  persist_sessions_snapshot(registry);
  const std::string text = read_file(home.path() / ".brackenfold/sessions.json");
  EXPECT_EQ(text.find(ids.token), std::string::npos) << "no token in the file";
  EXPECT_EQ(text.find("exePath"), std::string::npos);
  EXPECT_EQ(text.find("customName"), std::string::npos);
  EXPECT_NE(text.find("\n    \"sessionId\": \"" + ids.session_id + "\""), std::string::npos)
      << text;
  EXPECT_NE(text.back(), '\n');

  auto loaded = load_sessions_snapshot();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].session_id, ids.session_id);
  EXPECT_EQ(loaded[0].pid, 42u);
  EXPECT_TRUE(loaded[0].token.empty());
  EXPECT_FALSE(loaded[0].owned);
}

TEST(SessionSnapshot, AMissingFileIsSilentAndABadOneIsReportedOnce) {
  fakes::TempHome home;
  const fs::path file = home.path() / ".brackenfold/sessions.json";
  {
    fakes::CapturingLog log;
    EXPECT_TRUE(load_sessions_snapshot().empty());
    EXPECT_TRUE(log.records().empty());
  }
  for (const std::string& text :
       {std::string("[] x"), std::string("{\"a\":1}"), std::string(R"([{"sessionId":"a"}])")}) {
    write_file(file, text);
    fakes::CapturingLog log;
    EXPECT_TRUE(load_sessions_snapshot().empty()) << text;
    const auto warnings =
        log.messages(base::log::Level::Warn, "brackenfold_desktop_lib::session::persist");
    ASSERT_EQ(warnings.size(), 1u) << text;
    EXPECT_EQ(warnings[0].rfind("Session persist: " + file.string() + " is corrupt (", 0), 0u)
        << warnings[0];
    EXPECT_NE(warnings[0].find("); starting with no sessions"), std::string::npos);
  }
}

TEST(SessionSnapshot, WritersAtOnceLeaveOneWholeSnapshotAndTheNewest) {
  fakes::TempHome home;
  SessionRegistry registry;
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&] {
      for (int k = 0; k < 20; ++k) {
        registry.register_new_session(std::nullopt, SessionSource::Adopted);
        persist_sessions_snapshot(registry);
      }
    });
  }
  for (auto& writer : writers)
    writer.join();
  EXPECT_EQ(load_sessions_snapshot().size(), 160u) << "the last write holds every record";
  for (const auto& entry : fs::directory_iterator(home.path() / ".brackenfold"))
    EXPECT_EQ(entry.path().filename(), "sessions.json") << "no temporary file is left";
}

} // namespace
} // namespace desktop::session
