// sidefx_install_symbols and sidefx_install_symbols_status: the multi-gigabyte debug-symbol
// install runs as a job that outlives its request, and the client polls it by id. One job per
// build at a time; jobs live in memory until the process ends.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/runtime/runtime.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/context/managed_state.hpp"
#include "desktop/houdini/download_manager.hpp"
#include "desktop/houdini/symbols.hpp"
#include "desktop/remote_api/handlers/args.hpp"
#include "desktop/remote_api/handlers/result.hpp"
#include "webview/app/app.hpp"

namespace desktop::remote_api {
namespace {

struct SymbolsInstallJob {
  std::string job_id;
  std::string status; // "running", "complete" or "failed"
  std::optional<std::string> error;
};

struct JobTable {
  std::mutex mutex;
  std::map<std::string, SymbolsInstallJob> jobs;
};

JobTable& symbols_install_jobs() {
  static JobTable table;
  return table;
}

nlohmann::json symbol_job_to_json(const SymbolsInstallJob& job) {
  return {{"job_id", job.job_id},
          {"status", job.status},
          {"error", job.error ? nlohmann::json(*job.error) : nlohmann::json(nullptr)}};
}

void store_job(SymbolsInstallJob job) {
  JobTable& table = symbols_install_jobs();
  std::lock_guard lock(table.mutex);
  table.jobs[job.job_id] = std::move(job);
}

void run_symbols_install_job(const webview::AppHandle& app, std::string version,
                             std::string build_number, std::optional<std::string> organization,
                             std::string job_id) {
  const CommandContext context = context_of(app);
  auto api = commands::managed_state<api::ApiClient>(context);
  auto manager = commands::managed_state<commands::SideFxDownloadManager>(context);
  std::expected<void, AppError> installed =
      !api ? std::unexpected(api.error())
      : !manager
          ? std::unexpected(manager.error())
          : commands::install_symbols_internal(&app, **api, **manager, std::move(version),
                                               std::move(build_number), std::move(organization));
  if (installed)
    store_job({job_id, "complete", std::nullopt});
  else
    store_job({job_id, "failed", installed.error().message});
}

} // namespace

HandlerResult handle_sidefx_install_symbols(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(version, required_string_arg(args, "version"));
  BF_TRY_ARG(build_number, required_string_arg(args, "build_number"));
  BF_TRY_ARG(organization, optional_string_arg(args, "organization"));
  if (version.empty() || build_number.empty())
    return std::unexpected(
        AppError{ErrorCode::ValidationError, "version and build_number are required"});

  std::string job_id = fmt::format("symbols-{}-{}", version, build_number);
  SymbolsInstallJob running{job_id, "running", std::nullopt};
  {
    JobTable& table = symbols_install_jobs();
    std::lock_guard lock(table.mutex);
    if (const auto it = table.jobs.find(job_id);
        it != table.jobs.end() && it->second.status == "running")
      return symbol_job_to_json(it->second);
    table.jobs[job_id] = running;
  }
  // The job outlives this request: it runs where it may block, on its own.
  auto* runtime = base::runtime::Runtime::current();
  auto job = [app, version = std::move(version), build_number = std::move(build_number),
              organization = std::move(organization), job_id]() mutable {
    run_symbols_install_job(app, std::move(version), std::move(build_number),
                            std::move(organization), std::move(job_id));
  };
  if (runtime != nullptr)
    runtime->post_blocking(std::move(job));
  else
    app.executor().spawn(std::move(job));
  return symbol_job_to_json(running);
}

HandlerResult handle_sidefx_install_symbols_status(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(job_id, required_string_arg(args, "job_id"));
  JobTable& table = symbols_install_jobs();
  std::lock_guard lock(table.mutex);
  const auto it = table.jobs.find(job_id);
  if (it == table.jobs.end()) {
    return std::unexpected(AppError{ErrorCode::ValidationError,
                                    fmt::format("unknown symbols install job '{}'", job_id)});
  }
  return symbol_job_to_json(it->second);
}

} // namespace desktop::remote_api
