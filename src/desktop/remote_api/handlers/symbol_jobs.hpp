// The debug-symbol installs of the remote API: multi-gigabyte jobs that outlive their request,
// polled by id. One job per build at a time; jobs live in memory until the process ends. The
// install and the place a job runs are passed in, so that tests run them without SideFX and
// at the moment they choose.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop/remote_api/handlers/handlers.hpp"

namespace desktop::remote_api {

using InstallSymbols = std::function<std::expected<void, AppError>(
    std::string version, std::string build_number, std::optional<std::string> organization)>;
// Runs a job away from the request, where it may block for as long as it takes.
using RunSymbolsJob = std::function<void(std::function<void()> job)>;

class SymbolJobs {
public:
  // `sidefx_install_symbols`: the running job of that build, or a new one handed to `run`;
  // {"error","job_id","status"}.
  HandlerResult start(const nlohmann::json& args, const InstallSymbols& install,
                      const RunSymbolsJob& run);
  // `sidefx_install_symbols_status`.
  HandlerResult status(const nlohmann::json& args);

private:
  struct Job {
    std::string job_id;
    std::string status; // "running", "complete" or "failed"
    std::optional<std::string> error;
  };
  static nlohmann::json to_json(const Job& job);
  void store(Job job);

  std::mutex mutex_;
  std::map<std::string, Job> jobs_;
};

// The jobs of this process.
SymbolJobs& symbols_install_jobs();

} // namespace desktop::remote_api
