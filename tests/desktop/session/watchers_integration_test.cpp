// The file watchers of a dev session against a live fake Houdini: workspace edits reach the
// staged copy, asset sources are collapsed and reloaded, assets saved in Houdini go back only
// into the form the workspace keeps, and nothing bounces between the two directions.
#include "desktop/session/watcher/watch_plan.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/test_time.hpp"
#include "session_fixture.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

namespace session_test {
namespace {

namespace fs = std::filesystem;
using desktop::SessionState;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<Json> hotl_calls(const fs::path& log) {
  std::vector<Json> calls;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    calls.push_back(Json::parse(line));
  return calls;
}

class Watchers : public SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    env_.set("FAKE_HOTL_LOG", hotl_log_.string());
    write_file(workspace_ / "otls-src/Tool/contents.txt", "v1");
    write_file(workspace_ / "otls/Packed.hda", "packed v1");
    fs::create_directories(staging_);
    serve();
    fake_ = spawn_fake();
    ASSERT_TRUE(eventually([&] {
      auto record = session(fake_.ids.session_id);
      return record && record->state == SessionState::Running && record->port;
    }));
    desktop::session::WatchPlan plan{workspace_, staging_, fake_.ids.session_id,
                                     desktop::session::hotl_path(install_.root())};
    ASSERT_TRUE(plan.hotl.has_value());
    auto handle = desktop::session::start_session_watchers(context_, {plan});
    ASSERT_TRUE(handle.has_value());
    EXPECT_EQ(handle->size(), 2u);
    context_.watchers->register_watcher_handle(fake_.ids.session_id, std::move(*handle));
    ASSERT_TRUE(eventually([&] {
      return log_.messages(base::log::Level::Info, "brackenfold_desktop_lib::session::watcher")
                     .size() == 1 &&
             log_.messages(base::log::Level::Info,
                           "brackenfold_desktop_lib::session::watcher::reverse")
                     .size() == 1;
    })) << "both threads are watching";
  }
  // The watchers run the asset packer, a Python program, for every asset they move, and the
  // fake Houdini has to start and check in: a loaded machine takes many seconds over each.
  static bool eventually(const std::function<bool()>& condition,
                         std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return fakes::eventually(condition, limit);
  }

  void TearDown() override {
    context_.watchers->remove_watcher_handle(fake_.ids.session_id);
    // What the watchers did tells a slow machine from a watcher that missed a change.
    if (HasFailure())
      for (const auto& record : log_.records())
        if (record.target.starts_with("brackenfold_desktop_lib::session"))
          std::fprintf(stderr, "  log %s: %s\n", record.target.c_str(), record.message.c_str());
    SessionFixture::TearDown();
  }

  // Whether the reverse side has handled every change made in the staged `otls/` before this
  // call. A probe file with no form in the workspace is only logged; the second probe is written
  // after the first was handled, so it lands in a later batch, and the batch holding the first
  // (with whatever came before it) is done once the second is logged.
  bool reverse_caught_up() {
    for (int round = 0; round < 2; ++round) {
      const std::string name = "Probe" + std::to_string(++probes_) + ".hda";
      write_file(staging_ / "otls" / name, "probe");
      if (!eventually([&] {
            for (const auto& line : log_.messages(
                     base::log::Level::Debug, "brackenfold_desktop_lib::session::watcher::reverse"))
              if (line.find(name + " has no existing otls-src/ or otls/ target") !=
                  std::string::npos)
                return true;
            return false;
          }))
        return false;
    }
    return true;
  }

  // The same for the forward side and changes in the workspace, with plain files that it copies.
  bool forward_caught_up() {
    for (int round = 0; round < 2; ++round) {
      const std::string name = "probe-" + std::to_string(++probes_) + ".txt";
      write_file(workspace_ / name, name);
      if (!eventually([&] { return read_file(staging_ / name) == name; }))
        return false;
    }
    return true;
  }

  fakes::CapturingLog log_;
  fakes::ScopedEnv env_;
  fs::path workspace_ = home_.path() / "work/tool";
  fs::path staging_ = home_.path() / "staging/content/me.tool";
  fs::path hotl_log_ = home_.path() / "hotl.log";
  Spawned fake_;
  int probes_ = 0;
};

TEST_F(Watchers, WorkspaceEditsReachTheStagedCopyAndNothingElse) {
  write_file(workspace_ / "src/a.py", "print('a')\n");
  write_file(workspace_ / "node_modules/x/index.js", "x");
  write_file(workspace_ / "lib/build/kept.txt", "kept");
  write_file(workspace_ / "bin/tool.DLL", "native");
  EXPECT_TRUE(eventually([&] { return read_file(staging_ / "src/a.py") == "print('a')\n"; }, 1s))
      << "copied within 1 s";
  EXPECT_TRUE(eventually([&] { return fs::exists(staging_ / "lib/build/kept.txt"); }));
  EXPECT_FALSE(fs::exists(staging_ / "node_modules"));
  EXPECT_FALSE(fs::exists(staging_ / "bin/tool.DLL"));

  fs::remove(workspace_ / "src/a.py");
  write_file(workspace_ / "marker.txt", "m");
  ASSERT_TRUE(eventually([&] { return fs::exists(staging_ / "marker.txt"); }));
  EXPECT_TRUE(fs::exists(staging_ / "src/a.py")) << "the forward watcher never deletes";
}

TEST_F(Watchers, AnAssetSourceIsCollapsedAndReloadedWithoutComingBack) {
  write_file(workspace_ / "otls-src/Tool/contents.txt", "v2");
  write_file(workspace_ / "otls-src/Tool/more.txt", "more");
  const fs::path packed = staging_ / "otls/Tool.hda";
  ASSERT_TRUE(eventually([&] { return fs::exists(packed); }));
  ASSERT_TRUE(eventually([&] {
    for (const auto& request : fakes::fake_houdini_rpc_log(reports_, fake_.pid))
      if (request["params"]["code"] == "hou.hda.reloadFile(\"" + packed.string() + "\")")
        return true;
    return false;
  })) << "the reload call reached the bridge";
  // The reverse side takes the collapse for its pair's own write, so neither it nor the forward
  // side after it runs the tool again.
  ASSERT_TRUE(reverse_caught_up());
  ASSERT_TRUE(forward_caught_up());
  const auto calls = hotl_calls(hotl_log_);
  ASSERT_EQ(calls.size(), 1u) << "one collapse for the burst, and no expansion back";
  EXPECT_EQ(calls[0], Json({"-l", (workspace_ / "otls-src/Tool").string(), packed.string()}));
}

TEST_F(Watchers, AnAssetSavedInHoudiniGoesBackOnlyIntoAnExistingForm) {
  // Expanded in the workspace: expanded again from the saved file.
  write_file(home_.path() / "saved/contents.txt", "saved in houdini");
  ASSERT_EQ(
      std::system(("python3 " + install_.hotl().string() + " -l " +
                   (home_.path() / "saved").string() + " " + (home_.path() / "Tool.hda").string())
                      .c_str()),
      0);
  fs::remove(hotl_log_); // the packing above was the test's own
  fs::copy_file(home_.path() / "Tool.hda", staging_ / "otls/Tool.hda",
                fs::copy_options::overwrite_existing);
  EXPECT_TRUE(eventually(
      [&] { return read_file(workspace_ / "otls-src/Tool/contents.txt") == "saved in houdini"; }));
  // Packed in the workspace: overwritten.
  write_file(staging_ / "otls/Packed.hda", "packed v2");
  EXPECT_TRUE(eventually([&] { return read_file(workspace_ / "otls/Packed.hda") == "packed v2"; }));
  // Neither form: nothing is created.
  write_file(staging_ / "otls/New.hda", "new");
  write_file(staging_ / "otls/sub/Deep.hda", "deep");
  ASSERT_TRUE(eventually([&] {
    for (const auto& line : log_.messages(base::log::Level::Debug,
                                          "brackenfold_desktop_lib::session::watcher::reverse"))
      if (line.find("New.hda has no existing otls-src/ or otls/ target") != std::string::npos)
        return true;
    return false;
  }));
  EXPECT_FALSE(fs::exists(workspace_ / "otls/New.hda"));
  EXPECT_FALSE(fs::exists(workspace_ / "otls-src/New"));

  // What went back is not mirrored forward again: every write above was made before the log
  // line waited for, so the forward side has had all their events once it is caught up.
  ASSERT_TRUE(forward_caught_up());
  for (const auto& call : hotl_calls(hotl_log_))
    EXPECT_EQ(call[0], "-t") << call << " the expanded write is the watchers' own";
}

} // namespace
} // namespace session_test
