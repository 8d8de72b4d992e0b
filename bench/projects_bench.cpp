// Personal projects at scale: get_projects over a library of 10,000 (claim, order seeding and
// listing, each on its own connection) beside a bare SQLite select mapped into the same
// records (goal: within 1.3x); a push of 1,000 and a pull of 10,000 projects against the
// loopback fake cloud service, with the requests they take and the time per project.
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "desktop/api/credentials_store.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/projects/crud.hpp"
#include "desktop/projects/sync_pull.hpp"
#include "desktop/projects/sync_push.hpp"
#include "fakes/fake_project_service.hpp"

namespace {

using namespace desktop;

std::filesystem::path bench_home() {
  static const std::filesystem::path home = [] {
    auto root =
        std::filesystem::temp_directory_path() / fmt::format("bf-projects-bench-{}", ::getpid());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    ::setenv("HOME", root.c_str(), 1);
    static const auto* const cleanup_root = new std::filesystem::path(root);
    std::atexit([] { std::filesystem::remove_all(*cleanup_root); });
    return root / ".brackenfold";
  }();
  return home;
}

void fresh_db() {
  std::filesystem::remove_all(bench_home());
  if (!db::init_db_in(bench_home()))
    std::abort();
  if (!api::save_credentials(Credentials{"a", "r", 4'102'444'800, "Bearer",
                                         CredentialsUser{"u1", "u@x", "u", std::nullopt}}))
    std::abort();
}

Project project(int i) {
  Project p;
  p.id = fmt::format("project-{:05}", i);
  p.name = fmt::format("Project {}", i);
  p.houdini_version = "20.5.410";
  p.platform = Platform::Windows;
  p.description = "A project of the benchmark library";
  p.env_vars = {{"JOB", "/jobs/x"}, {"SHOT", fmt::format("{:04}", i)}};
  p.env_var_methods = {{"JOB", EnvVarMethod::Set}};
  p.package_ids = {"studio/tools@1.2.0", "studio/lookdev", "vendor/solver@^3"};
  p.sort_order = i;
  p.last_used = p.created_at = p.updated_at = base::time::clock().now();
  return p;
}

void fill(int count) {
  fresh_db();
  auto conn = db::open_db();
  (void)conn->execute_batch("BEGIN");
  for (int i = 0; i < count; ++i)
    if (!db::insert_project(*conn, project(i), std::string("u1")))
      std::abort();
  (void)conn->execute_batch("COMMIT");
}

void BM_GetProjectsTenThousand(benchmark::State& state) {
  fill(10000);
  for (auto _ : state) {
    auto listed = projects::get_projects();
    if (!listed || listed->size() != 10000)
      state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GetProjectsTenThousand)->Unit(benchmark::kMillisecond);

std::string column_text(sqlite3_stmt* stmt, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)))
              : std::string();
}
std::optional<std::string> optional_text(sqlite3_stmt* stmt, int index) {
  if (sqlite3_column_type(stmt, index) == SQLITE_NULL)
    return std::nullopt;
  return column_text(stmt, index);
}
base::time::TimePoint stamp(sqlite3_stmt* stmt, int index) {
  return base::time::parse_rfc3339(column_text(stmt, index)).value_or(base::time::TimePoint{});
}
std::vector<std::string> string_list(sqlite3_stmt* stmt, int index) {
  return nlohmann::json::parse(column_text(stmt, index)).get<std::vector<std::string>>();
}

// The floor: one connection, the listing's select, each row mapped by hand into a Project.
void BM_BareSqliteTenThousandIntoProjects(benchmark::State& state) {
  fill(10000);
  const std::string path = (bench_home() / "projects.db").string();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
      std::abort();
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT " + std::string(db::kProjectColumns) +
                            " FROM projects WHERE user_id IS ?1 ORDER BY sort_order IS NULL, "
                            "sort_order ASC, updated_at DESC";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "u1", -1, SQLITE_STATIC);
    std::vector<Project> out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      Project p;
      p.id = column_text(stmt, 0);
      p.name = column_text(stmt, 1);
      p.houdini_version = column_text(stmt, 2);
      p.description = optional_text(stmt, 3);
      if (auto platform = optional_text(stmt, 4))
        p.platform = parse_project_platform(*platform).value_or(Platform::Windows);
      p.houdini_path = optional_text(stmt, 5);
      p.scene_path = optional_text(stmt, 6);
      p.hip_path = optional_text(stmt, 7);
      p.env_vars = nlohmann::json::parse(column_text(stmt, 8)).get<EnvVars>();
      p.package_ids = string_list(stmt, 9);
      p.banner_url = optional_text(stmt, 10);
      p.organization_slug = optional_text(stmt, 11);
      p.sync_status = column_text(stmt, 12) == "synced" ? SyncStatus::Synced : SyncStatus::Local;
      p.remote_id = optional_text(stmt, 13);
      p.last_used = stamp(stmt, 14);
      p.created_at = stamp(stmt, 15);
      p.updated_at = stamp(stmt, 16);
      p.include_default_package = sqlite3_column_int(stmt, 17) != 0;
      // Held in a variable: the range of items() refers to it, and a temporary ends too soon.
      const auto methods = nlohmann::json::parse(column_text(stmt, 18));
      for (const auto& [key, value] : methods.items())
        p.env_var_methods[key] = value == "prepend"  ? EnvVarMethod::Prepend
                                 : value == "append" ? EnvVarMethod::Append
                                                     : EnvVarMethod::Set;
      p.disabled_package_ids = string_list(stmt, 19);
      p.splash_url = optional_text(stmt, 20);
      if (sqlite3_column_type(stmt, 21) != SQLITE_NULL)
        p.sort_order = sqlite3_column_int(stmt, 21);
      p.disabled_env_vars = string_list(stmt, 22);
      out.push_back(std::move(p));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (out.size() != 10000)
      state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BareSqliteTenThousandIntoProjects)->Unit(benchmark::kMillisecond);

void BM_PushThousandProjects(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fill(1000);
    {
      auto conn = db::open_db();
      (void)conn->execute_batch("UPDATE projects SET sync_status = 'local', sort_order = NULL");
    }
    fakes::FakeCloud cloud;
    fakes::FakeProjectService service(cloud);
    api::ApiClient client{cloud.origin(), api::system_sleeper()};
    state.ResumeTiming();
    auto pushed = projects::sync_push_projects(client);
    state.PauseTiming();
    if (!pushed || service.stored().size() != 1000)
      state.SkipWithError("push failed");
    state.counters["requests"] = static_cast<double>(cloud.requests().size());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PushThousandProjects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PullTenThousandProjects(benchmark::State& state) {
  fakes::FakeCloud cloud;
  fakes::FakeProjectService service(cloud);
  for (int i = 0; i < 10000; ++i)
    service.add({{"name", fmt::format("Cloud project {}", i)},
                 {"houdiniVersion", "20.5.410"},
                 {"packageIds", {"studio/tools@1.2.0", "studio/lookdev"}},
                 {"envVars", {{"JOB", "/jobs/x"}}},
                 {"updatedAt", "2025-03-01T10:00:00Z"}});
  api::ApiClient client{cloud.origin(), api::system_sleeper()};
  for (auto _ : state) {
    state.PauseTiming();
    fresh_db();
    cloud.clear_requests();
    state.ResumeTiming();
    auto pulled = projects::sync_pull_projects(client);
    state.PauseTiming();
    if (!pulled || pulled->size() != 10000)
      state.SkipWithError("pull failed");
    state.counters["requests"] = static_cast<double>(cloud.requests().size());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PullTenThousandProjects)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
