// The database's hot paths: listing a large personal project library and writing one
// organization's team projects into the shared-project cache.
#include <benchmark/benchmark.h>
#include <fmt/core.h>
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
