// sidefx_install_symbols and sidefx_install_symbols_status over the process's job table, with the
// install of the application's SideFX download manager run on the blocking pool.
#include "desktop/remote_api/handlers/symbol_jobs.hpp"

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

nlohmann::json SymbolJobs::to_json(const Job& job) {
  return {{"job_id", job.job_id},
          {"status", job.status},
          {"error", job.error ? nlohmann::json(*job.error) : nlohmann::json(nullptr)}};
}

void SymbolJobs::store(Job job) {
  std::lock_guard lock(mutex_);
  jobs_[job.job_id] = std::move(job);
}

HandlerResult SymbolJobs::start(const nlohmann::json& args, const InstallSymbols& install,
                                const RunSymbolsJob& run) {
  BF_TRY_ARG(version, required_string_arg(args, "version"));
  BF_TRY_ARG(build_number, required_string_arg(args, "build_number"));
  BF_TRY_ARG(organization, optional_string_arg(args, "organization"));
  if (version.empty() || build_number.empty())
    return std::unexpected(
        AppError{ErrorCode::ValidationError, "version and build_number are required"});

  std::string job_id = fmt::format("symbols-{}-{}", version, build_number);
  const Job running{job_id, "running", std::nullopt};
  {
    std::lock_guard lock(mutex_);
    if (const auto it = jobs_.find(job_id); it != jobs_.end() && it->second.status == "running")
      return to_json(it->second);
    jobs_[job_id] = running;
  }
  run([this, install, version = std::move(version), build_number = std::move(build_number),
       organization = std::move(organization), job_id]() mutable {
    auto installed = install(std::move(version), std::move(build_number), std::move(organization));
    if (installed)
      store({job_id, "complete", std::nullopt});
    else
      store({job_id, "failed", installed.error().message});
  });
  return to_json(running);
}

HandlerResult SymbolJobs::status(const nlohmann::json& args) {
  BF_TRY_ARG(job_id, required_string_arg(args, "job_id"));
  std::lock_guard lock(mutex_);
  const auto it = jobs_.find(job_id);
  if (it == jobs_.end()) {
    return std::unexpected(AppError{ErrorCode::ValidationError,
                                    fmt::format("unknown symbols install job '{}'", job_id)});
  }
  return to_json(it->second);
}

SymbolJobs& symbols_install_jobs() {
  static SymbolJobs jobs;
  return jobs;
}

HandlerResult handle_sidefx_install_symbols(const webview::AppHandle& app, nlohmann::json args) {
  const InstallSymbols install = [app](std::string version, std::string build_number,
                                       std::optional<std::string> organization) {
    const context::CommandContext context = context_of(app);
    auto api = context::managed_state<api::ApiClient>(context);
    if (!api)
      return std::expected<void, AppError>(std::unexpected(api.error()));
    auto manager = context::managed_state<houdini::SideFxDownloadManager>(context);
    if (!manager)
      return std::expected<void, AppError>(std::unexpected(manager.error()));
    return houdini::install_build_symbols(**api, **manager, std::move(version),
                                          std::move(build_number), std::move(organization),
                                          houdini::SideFxProgressSink::front_end_delivery(&app));
  };
  // The job outlives this request: it runs where it may block, on its own.
  const RunSymbolsJob run = [app](std::function<void()> job) {
    if (auto* runtime = base::runtime::Runtime::current())
      runtime->post_blocking(std::move(job));
    else
      app.executor().spawn(std::move(job));
  };
  return symbols_install_jobs().start(args, install, run);
}

HandlerResult handle_sidefx_install_symbols_status(const webview::AppHandle&, nlohmann::json args) {
  return symbols_install_jobs().status(args);
}

} // namespace desktop::remote_api
