// The database's hot paths: listing a large personal project library and writing one
// organization's team projects into the shared-project cache.
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "desktop/db/migration.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/db/sync_cache.hpp"

namespace {

using namespace desktop;

std::filesystem::path bench_home() {
  static const std::filesystem::path home = [] {
    auto root = std::filesystem::temp_directory_path() / fmt::format("bf-db-bench-{}", ::getpid());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    ::setenv("HOME", root.c_str(), 1);
    // Kept alive past static destruction for the exit handler.
    static const auto* const cleanup_root = new std::filesystem::path(root);
    std::atexit([] { std::filesystem::remove_all(*cleanup_root); });
    return root / ".brackenfold";
  }();
  return home;
}

void fresh_db() {
  std::filesystem::remove_all(bench_home());
  if (auto init = db::init_db_in(bench_home()); !init)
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

void BM_ListTenThousandProjects(benchmark::State& state) {
  fresh_db();
  {
    auto conn = db::open_db();
    (void)conn->execute_batch("BEGIN");
    for (int i = 0; i < 10000; ++i)
      if (!db::insert_project(*conn, project(i), std::string("u1")))
        std::abort();
    (void)conn->execute_batch("COMMIT");
  }
  for (auto _ : state) {
    auto conn = db::open_db();
    auto listed = db::list_projects_for_user(*conn, std::string("u1"));
    if (!listed || listed->size() != 10000)
      state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ListTenThousandProjects)->Unit(benchmark::kMillisecond);

void BM_UpsertThousandCachedTeamProjects(benchmark::State& state) {
  fresh_db();
  std::vector<TeamProject> projects;
  for (int i = 0; i < 1000; ++i) {
    TeamProject p;
    p.id = fmt::format("team-{:04}", i);
    p.name = fmt::format("Team project {}", i);
    p.team_name = "FX";
    p.team_slug = "fx";
    p.houdini_version = "20.5";
    p.env_vars = EnvVars{{"JOB", "/jobs/y"}};
    p.package_ids = std::vector<std::string>{"studio/tools@1.2.0", "studio/lookdev"};
    p.version = 3;
    p.sort_order = i;
    p.updated_at = "2025-01-01T00:00:00Z";
    projects.push_back(std::move(p));
  }
  for (auto _ : state) {
    auto conn = db::open_db();
    if (!db::upsert_cache(*conn, projects, "studio"))
      state.SkipWithError("upsert failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_UpsertThousandCachedTeamProjects)->Unit(benchmark::kMillisecond);

// The floor for the cache write: the same 1,000 rows written by hand with one prepared
// statement in one transaction, no old-row lookups. upsert_cache aims to stay within 2x.
void BM_PlainSqliteThousandRowsInOneTransaction(benchmark::State& state) {
  fresh_db();
  const std::string path = (bench_home() / "projects.db").string();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
      std::abort();
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT OR REPLACE INTO shared_project_cache (id, organization_slug, team_name, "
        "team_slug, name, description, houdini_version, platform, houdini_path, scene_path, "
        "hip_path, env_vars, package_ids, banner_url, version, packages_synced, "
        "packages_sync_error, updated_at, cached_at, include_default_package, env_var_methods, "
        "splash_url, last_used, sort_order, disabled_package_ids, disabled_env_vars) VALUES (?1, "
        "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
        "?21, ?22, ?23, ?24, ?25, ?26)",
        -1, &stmt, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < 1000; ++i) {
      const std::string id = fmt::format("team-{:04}", i);
      const std::string name = fmt::format("Team project {}", i);
      auto text = [&](int index, std::string_view value) {
        sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
      };
      text(1, id);
      text(2, "studio");
      text(3, "FX");
      text(4, "fx");
      text(5, name);
      text(7, "20.5");
      text(12, R"({"JOB":"/jobs/y"})");
      text(13, R"(["studio/tools@1.2.0","studio/lookdev"])");
      sqlite3_bind_int64(stmt, 15, 3);
      sqlite3_bind_int64(stmt, 16, 0);
      text(18, "2025-01-01T00:00:00Z");
      text(19, "2025-01-01T00:00:00+00:00");
      sqlite3_bind_int64(stmt, 20, 1);
      text(21, "{}");
      sqlite3_bind_int64(stmt, 24, i);
      text(25, "[]");
      text(26, "[]");
      if (sqlite3_step(stmt) != SQLITE_DONE)
        state.SkipWithError("insert failed");
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlainSqliteThousandRowsInOneTransaction)->Unit(benchmark::kMillisecond);

// Every operation opens its own connection: the cost of one open plus a single-row read.
void BM_OpenAndGetOneProject(benchmark::State& state) {
  fresh_db();
  {
    auto conn = db::open_db();
    if (!db::insert_project(*conn, project(1), std::string("u1")))
      std::abort();
  }
  for (auto _ : state) {
    auto conn = db::open_db();
    auto found = db::get_project_by_id(*conn, "project-00001");
    if (!found)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_OpenAndGetOneProject)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
