// 64 clients at once, each on its own kept-alive connection, invoking commands back to back for
// 10 s: the project list (20 projects, read from the database) and a settings read in turn.
// Every answer must be a 200; the resident memory is sampled once a second and must stay flat.
//   remote_api_load_bench [CLIENTS] [SECONDS]   (default 64 clients, 10 s)
#include "remote_api_host.hpp"

#include "desktop/db/mod.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/records/project.hpp"

#include <atomic>

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::atoi(argv[1]) : 64;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  bench::RemoteApiHost host("bf-remote-api-load-bench");
  {
    auto db = desktop::db::open_db();
    if (!db)
      bench::fail("cannot open the database");
    for (int i = 0; i < 20; ++i) {
      desktop::Project project;
      project.id = fmt::format("p{:02}", i);
      project.name = fmt::format("Shot {:03}", i * 10);
      project.houdini_version = "20.5.410";
      project.env_vars = {{"JOB", "/shows/bench"}, {"SHOT", project.name}};
      if (!desktop::db::insert_project(*db, project, std::nullopt))
        bench::fail("cannot store a project");
    }
  }
  const std::string requests[] = {host.request(R"({"command":"get_projects"})"),
                                  host.request(R"({"command":"get_remote_session_compat"})")};

  std::atomic<bool> stop{false};
  std::atomic<long> done{0}, errors{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      bench::KeepAliveClient client(host.port());
      for (long i = c; !stop.load(std::memory_order_relaxed); ++i) {
        const auto answer = client.exchange(requests[i % 2]);
        if (answer.status != 200)
          errors.fetch_add(1);
        done.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  std::vector<long> resident;
  std::vector<long> counts;
  const auto start = bench::Clock::now();
  for (int s = 1; s <= seconds; ++s) {
    std::this_thread::sleep_until(start + std::chrono::seconds(s));
    resident.push_back(bench::resident_kib());
    counts.push_back(done.load());
  }
  stop = true;
  for (auto& thread : threads)
    thread.join();

  fmt::print("{} clients for {} s on kept-alive connections: {} requests ({:.0f} a second), {} "
             "errors\n",
             clients, seconds, done.load(), static_cast<double>(done.load()) / seconds,
             errors.load());
  fmt::print("resident memory (MiB) at each second:");
  for (const long kib : resident)
    fmt::print(" {:.1f}", kib / 1024.0);
  fmt::print("\ngrowth from second 2 to second {}: {:+.1f} MiB\n", seconds,
             (resident.back() - resident[std::min<std::size_t>(1, resident.size() - 1)]) / 1024.0);
  return errors.load() == 0 ? 0 : 1;
}
