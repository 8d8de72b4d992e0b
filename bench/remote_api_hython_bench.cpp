// Whether a long `run_hython` holds up other requests: round trips of a no-op command on a
// kept-alive connection, first alone and then while a 30 s headless run (a stand-in hython
// that sleeps) is in flight over another connection; p50 and p99 of each.
//   remote_api_hython_bench [SECONDS]   (default 30)
#include "remote_api_host.hpp"

#include "desktop/api/api_client.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/launch/dev_build_state.hpp"
#include "desktop/launch/dev_launch_gate.hpp"
#include "desktop/records/project.hpp"

#include <nlohmann/json.hpp>

#include <atomic>

namespace {

// Round trips until `until` returns true; microseconds each.
std::vector<double> round_trips(bench::KeepAliveClient& client, const std::string& request,
                                const std::function<bool()>& until) {
  std::vector<double> times;
  while (!until()) {
    const auto start = bench::Clock::now();
    const auto answer = client.exchange(request);
    times.push_back(bench::micros_since(start));
    if (answer.status != 200)
      bench::fail(fmt::format("unexpected answer {} {}", answer.status, answer.body));
  }
  return times;
}

void write_program(const bench::fs::path& file, const std::string& text) {
  bench::fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
  bench::fs::permissions(file, bench::fs::perms::owner_all);
}

} // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  bench::RemoteApiHost host("bf-remote-api-hython-bench", [](webview::Builder& builder) {
    builder.manage_shared(std::make_shared<desktop::api::ApiClient>());
    builder.manage_shared(std::make_shared<desktop::launch::DevLaunchGate>());
    builder.manage_shared(std::make_shared<desktop::launch::DevBuildBuffer>());
  });
  // A Houdini install whose hython is python3, named by the project so no discovery is needed.
  const bench::fs::path install = host.home() / "hfs20.5.410";
  write_program(install / "bin" / "houdini", "#!/bin/sh\nexit 0\n");
  write_program(install / "bin" / "hython", "#!/bin/sh\nexec python3 \"$@\"\n");
  {
    auto db = desktop::db::open_db();
    desktop::Project project;
    project.id = "p1";
    project.name = "Bench";
    project.houdini_version = "20.5.410";
    project.houdini_path = install.string();
    project.include_default_package = false;
    if (!db || !desktop::db::insert_project(*db, project, std::nullopt))
      bench::fail("cannot store the project");
  }

  const std::string noop = host.request(R"({"command":"get_minimize_to_tray"})");
  bench::KeepAliveClient client(host.port());
  round_trips(client, noop, [n = 0]() mutable { return ++n > 1000; });

  const auto alone_until = bench::Clock::now() + std::chrono::seconds(std::min(seconds, 10));
  const auto alone = round_trips(client, noop, [&] { return bench::Clock::now() > alone_until; });

  std::atomic<bool> finished{false};
  std::string hython_answer;
  std::thread run([&] {
    bench::KeepAliveClient runner(host.port());
    const nlohmann::json body{{"command", "run_hython"},
                              {"args",
                               {{"project_id", "p1"},
                                {"code", fmt::format("import time\ntime.sleep({})", seconds)},
                                {"timeout_secs", seconds + 60}}}};
    const auto answer = runner.exchange(host.request(body.dump()));
    hython_answer = fmt::format("{} {}", answer.status, answer.body);
    finished = true;
  });
  // Measured once the run is surely under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto during = round_trips(client, noop, [&] { return finished.load(); });
  run.join();
  const auto result = nlohmann::json::parse(hython_answer.substr(4), nullptr, false);
  if (hython_answer.rfind("200 ", 0) != 0 || result.is_discarded() || result["exit_code"] != 0)
    bench::fail("the headless run failed: " + hython_answer);

  fmt::print("no-op /v1/invoke round trips (microseconds), kept-alive connection\n");
  fmt::print("alone:                        {:>7} trips  p50 {:7.1f}  p99 {:7.1f}\n", alone.size(),
             bench::percentile(alone, 0.5), bench::percentile(alone, 0.99));
  fmt::print(
      "with a {:>2} s run_hython in flight: {:>7} trips  p50 {:7.1f}  p99 {:7.1f}  (run took "
      "{} ms)\n",
      seconds, during.size(), bench::percentile(during, 0.5), bench::percentile(during, 0.99),
      result["duration_ms"].get<long>());
  return 0;
}
