// The shared-project cache's paths that grow with an organization:
//  - reading a 10,000-project team list answer into the cache (the answer's text decoded into
//    its records, then written by the one upsert) beside raw SQLite inserts of the same rows,
//    one prepared statement in one transaction (goal: within 1.2x);
//  - one background pass that finds nothing changed, against a loopback service holding 100
//    and 10,000 projects: the requests it makes and its time;
//  - how long a stop of a waiting background loop takes on the runtime's timers (goal: 0.5 s).
// Paired runs in turn, medians printed.
//   team_sync_bench
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <string>
#include <thread>

#include "base/codec/json.hpp"
#include "base/runtime/runtime.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/db/json_columns.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/sync_cache.hpp"
#include "desktop/records/team_project.hpp"
#include "desktop/teams/sync/background_pass.hpp"
#include "desktop/teams/sync/sync_manager.hpp"
#include "machine_load.hpp"
#include "paired_runs.hpp"

namespace {

using namespace desktop;

// Single pairs under load spread from 1.03 to 1.51; the median of this many holds within a few
// hundredths from one run to the next, and the middle half of the pairs is printed beside it.
constexpr int kPairs = 41;

std::filesystem::path home_root() {
  static const std::filesystem::path root = [] {
    auto dir =
        std::filesystem::temp_directory_path() / fmt::format("bf-team-sync-bench-{}", ::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("HOME", dir.c_str(), 1);
    return dir;
  }();
  return root;
}

// An answer of `count` team projects, every field a real studio sets.
std::string team_list_body(int count, int version = 4) {
  std::string body = R"({"projects":[)";
  for (int i = 0; i < count; ++i) {
    body += fmt::format(
        R"({}{{"id":"tp-{:05}","name":"Shot {:05}","description":"Sequence {} lighting",)"
        R"("teamName":"Lighting","teamSlug":"lighting","houdiniVersion":"20.5.410",)"
        R"("platform":"windows","envVars":{{"JOB":"/jobs/x","SHOT":"{:05}"}},)"
        R"("envVarMethods":{{"JOB":"set"}},"packageIds":["studio/tools@1.2.0","studio/lookdev",)"
        R"("vendor/solver@3.1.0"],"disabledPackageIds":[],"disabledEnvVars":[],)"
        R"("bannerUrl":"https://cdn.example/b/{:05}.png","includeDefaultPackage":true,)"
        R"("version":{},"sortOrder":{},"createdAt":"2025-01-01T00:00:00Z",)"
        R"("updatedAt":"2025-01-02T00:00:00Z"}})",
        i ? "," : "", i, i, i / 10, i, i, version, i);
  }
  return body + "]}";
}

std::string versions_body(int count, int version = 4) {
  std::string body = R"({"versions":[)";
  for (int i = 0; i < count; ++i)
    body += fmt::format(R"({}{{"id":"tp-{:05}","version":{},"updatedAt":"2025-01-02T00:00:00Z"}})",
                        i ? "," : "", i, version);
  return body + "]}";
}

void clear_cache() {
  auto db = db::open_db();
  if (!db || !db->execute_batch("DELETE FROM shared_project_cache"))
    std::abort();
}

// The same rows as the upsert writes, bound by hand in one transaction.
void raw_inserts(const std::vector<TeamProject>& projects, const std::string& cached_at) {
  const std::string path = (home_root() / ".brackenfold" / "projects.db").string();
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    std::abort();
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT OR REPLACE INTO shared_project_cache (id, organization_slug, team_name, team_slug, "
      "name, description, houdini_version, platform, houdini_path, scene_path, hip_path, "
      "env_vars, package_ids, banner_url, version, packages_synced, packages_sync_error, "
      "updated_at, cached_at, include_default_package, env_var_methods, splash_url, last_used, "
      "sort_order, disabled_package_ids, disabled_env_vars) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
      "?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, "
      "?26)",
      -1, &stmt, nullptr);
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  auto text = [&](int index, std::string_view value) {
    sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  };
  auto optional = [&](int index, const std::optional<std::string>& value) {
    if (value)
      text(index, *value);
    else
      sqlite3_bind_null(stmt, index);
  };
  for (const auto& p : projects) {
    text(1, p.id);
    text(2, "studio");
    optional(3, p.team_name);
    optional(4, p.team_slug);
    text(5, p.name);
    optional(6, p.description);
    optional(7, p.houdini_version);
    text(8, "windows");
    sqlite3_bind_null(stmt, 9);
    sqlite3_bind_null(stmt, 10);
    sqlite3_bind_null(stmt, 11);
    text(12, db::to_json_column(p.env_vars.value_or(EnvVars{})));
    text(13, db::to_json_column(p.package_ids.value_or(std::vector<std::string>{})));
    optional(14, p.banner_url);
    sqlite3_bind_int64(stmt, 15, p.version);
    sqlite3_bind_int64(stmt, 16, 0);
    sqlite3_bind_null(stmt, 17);
    text(18, p.updated_at.value_or(cached_at));
    text(19, cached_at);
    sqlite3_bind_int64(stmt, 20, 1);
    text(21, db::to_json_column(p.env_var_methods.value_or(EnvVarMethods{})));
    sqlite3_bind_null(stmt, 22);
    sqlite3_bind_null(stmt, 23);
    sqlite3_bind_int64(stmt, 24, p.sort_order.value_or(0));
    text(25, db::to_json_column(p.disabled_package_ids));
    text(26, db::to_json_column(p.disabled_env_vars));
    if (sqlite3_step(stmt) != SQLITE_DONE)
      std::abort();
    sqlite3_reset(stmt);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

void bench_answer_into_cache() {
  constexpr int kProjects = 10'000;
  const std::string body = team_list_body(kProjects);
  const auto parsed = base::codec::read_json<TeamProjectsResponse>(body);
  if (!parsed || parsed->projects.size() != kProjects)
    std::abort();
  const auto result = bench::paired(
      {clear_cache,
       [&] {
         auto answer = base::codec::read_json<TeamProjectsResponse>(body);
         auto db = db::open_db();
         if (!answer || !db || !db::upsert_cache(*db, answer->projects, "studio"))
           std::abort();
       }},
      {clear_cache, [&] { raw_inserts(parsed->projects, "2025-01-03T00:00:00Z"); }}, kPairs);
  fmt::print("10,000-project answer into the cache: ours {:.1f} ms (decode and upsert), raw "
             "SQLite inserts {:.1f} ms, ratio {:.2f}, middle half of {} pairs {:.2f}-{:.2f} "
             "(goal <= 1.20)  {}\n",
             result.ours * 1e3, result.theirs * 1e3, result.ratio, kPairs, result.ratio_q1,
             result.ratio_q3, bench::load_note());
}

void bench_quiet_pass(int projects) {
  const std::string versions = versions_body(projects);
  const std::string list = team_list_body(projects);
  std::atomic<int> requests = 0;
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.Get(R"(/v1/organizations/studio/teams/my-projects(/versions)?)",
             [&](const httplib::Request& request, httplib::Response& response) {
               ++requests;
               response.set_content(request.path.ends_with("/versions") ? versions : list,
                                    "application/json");
             });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const api::ApiClient client(fmt::format("http://127.0.0.1:{}", port), api::system_sleeper());

  clear_cache();
  teams::sync::SyncEventSink quiet;
  // The first pass fills the cache; every later one finds nothing changed.
  if (!teams::sync::run_background_pass(client, "studio", quiet).cached)
    std::abort();
  std::vector<double> times;
  int worst_requests = 0;
  for (int i = 0; i < 11; ++i) {
    requests = 0;
    times.push_back(bench::seconds([&] {
      if (!teams::sync::run_background_pass(client, "studio", quiet).changed.empty())
        std::abort();
    }));
    worst_requests = std::max(worst_requests, requests.load());
  }
  fmt::print("background pass without changes, {} projects: {} request(s), {:.2f} ms  {}\n",
             projects, worst_requests, bench::median(times) * 1e3, bench::load_note());
  server.stop();
  serving.join();
}

void bench_stop_latency() {
  base::runtime::Runtime runtime;
  teams::sync::SyncManager manager(std::make_shared<api::ApiClient>(),
                                   teams::sync::runtime_pass_timers(runtime));
  std::vector<double> times;
  for (int i = 0; i < 21; ++i) {
    manager.start("studio", 60, {});
    times.push_back(bench::seconds([&] { manager.stop(); }));
  }
  fmt::print("stop of a waiting background loop: {:.3f} ms (goal <= 500 ms)  {}\n",
             bench::median(times) * 1e3, bench::load_note());
}

} // namespace

int main() {
  home_root();
  if (!db::init_db())
    return 1;
  const Credentials credentials{"bench-token", "refresh", 0, "Bearer",
                                CredentialsUser{"u", "e", {}, {}}};
  if (!api::save_credentials(credentials))
    return 1;
  bench_answer_into_cache();
  bench_quiet_pass(100);
  bench_quiet_pass(10'000);
  bench_stop_latency();
  std::filesystem::remove_all(home_root());
  return 0;
}
