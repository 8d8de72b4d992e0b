#include "desktop/launch/dev_build.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fmt/core.h>
#include <map>
#include <mutex>
#include <thread>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/install_version.hpp"
#include "desktop/launch/progress.hpp"
#include "desktop/process/process.hpp"
#include "platform/process/pipe_read.hpp"
#include "zel/core/script_run/prepack.hpp"
#include "zel/package/load_manifest.hpp"
#include "zel/package/scripts.hpp"

namespace desktop::launch {
namespace {

namespace fs = std::filesystem;

struct BuildablePackage {
  std::string name;
  fs::path folder;
  zel::package::PackageManifest manifest;
  std::vector<std::string> prepack;
};

// The lines of both pipes of one step, in arrival order. The reader takes all that arrived
// at once, and a writer wakes it only when it finds nothing waiting, so a step that prints
// fast costs one wake-up per batch rather than per line.
class OutputChannel {
public:
  struct Message {
    std::string_view stream;
    std::string text;
  };

  explicit OutputChannel(int writers) : writers_(writers) {}
  void send(std::string_view stream, std::string text) {
    bool was_empty = false;
    {
      std::lock_guard lock(mutex_);
      was_empty = queue_.empty();
      queue_.push_back({stream, std::move(text)});
    }
    if (was_empty)
      ready_.notify_one();
  }
  void close_writer() {
    {
      std::lock_guard lock(mutex_);
      --writers_;
    }
    ready_.notify_one();
  }
  // Every message waiting, in order; none once every writer closed and all was taken, or at
  // the deadline.
  std::deque<Message> receive(std::chrono::steady_clock::time_point deadline, bool& timed_out) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [&] { return !queue_.empty() || writers_ == 0; })) {
      timed_out = true;
      return {};
    }
    std::deque<Message> taken;
    taken.swap(queue_);
    return taken;
  }

private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Message> queue_;
  int writers_;
};

// Reads the pipe to its end: the child never meets a closed pipe while it writes.
void relay_pipe_lines(platform::UniqueFd fd, std::string_view stream, OutputChannel& channel) {
  LineSplitter lines;
  const auto send = [&](std::string line) { channel.send(stream, std::move(line)); };
  char buffer[8192];
  for (;;) {
    const auto got = platform::read_pipe_some(fd.get(), buffer, sizeof buffer);
    if (!got || *got == 0)
      break;
    lines.feed(std::string_view(buffer, *got), send);
  }
  lines.end(send);
  channel.close_writer();
}

std::chrono::seconds step_time_limit() {
  auto db = db::open_db();
  if (!db)
    return kDefaultDevBuildTimeout;
  auto stored = db::meta_get(*db, kDevBuildTimeoutKey);
  if (!stored || !*stored)
    return kDefaultDevBuildTimeout;
  char* end = nullptr;
  const long long seconds = std::strtoll((*stored)->c_str(), &end, 10);
  if (end == (*stored)->c_str() || *end != '\0' || seconds <= 0)
    return kDefaultDevBuildTimeout;
  return std::chrono::seconds(seconds);
}

struct StepFailure {
  std::string message;
};

// One prepared step to its exit code, its output relayed line by line.
std::expected<int, StepFailure> run_build_process(const DevBuildReporter& reporter, BuildLog& log,
                                                  const std::string& label,
                                                  const zel::core::PreparedScript& prepared,
                                                  std::chrono::seconds limit) {
  reporter.line(log, "info", "$ " + prepared.command_line);
  reporter.flush(log);
  environment::EnvMap variables(prepared.env.begin(), prepared.env.end());
  auto child = process::spawn_command_line(prepared.command_line, prepared.working_dir, variables,
                                           label, "build", true);
  if (!child)
    return std::unexpected(StepFailure{child.error().message});
  OutputChannel channel(2);
  std::thread out(relay_pipe_lines, child->take_stdout(), "stdout", std::ref(channel));
  std::thread err(relay_pipe_lines, child->take_stderr(), "stderr", std::ref(channel));
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool timed_out = false;
  const auto relay = [&](std::chrono::steady_clock::time_point until) {
    for (;;) {
      auto batch = channel.receive(until, timed_out);
      if (batch.empty())
        return;
      for (auto& message : batch)
        reporter.line(log, message.stream, std::move(message.text));
      reporter.flush(log);
    }
  };
  relay(deadline);
  if (timed_out) {
    // The step and whatever it started end together, so their pipes close.
    (void)child->kill_group();
    relay(std::chrono::steady_clock::time_point::max());
  }
  out.join();
  err.join();
  auto status = child->wait();
  if (timed_out)
    return std::unexpected(StepFailure{fmt::format(
        "Prepack step ran past its time limit of {} s and was stopped", limit.count())});
  if (!status)
    return std::unexpected(
        StepFailure{"Failed to wait for build process: " + status.error().message()});
  return status->code;
}

std::vector<BuildablePackage> buildable_packages(const std::vector<DevPackage>& links,
                                                 const std::string& profile) {
  std::vector<BuildablePackage> packages;
  for (const auto& link : links) {
    const fs::path manifest_path = fs::path(link.path) / "zel.toml";
    auto manifest = zel::package::load_manifest(manifest_path);
    if (!manifest) {
      base::log::warn(kDevBuildTarget, "dev-build: skipping '{}' — cannot load {}: {}", link.name,
                      manifest_path.string(), manifest.error().message());
      continue;
    }
    auto steps = zel::core::prepack_steps(*manifest, profile);
    if (steps.empty())
      continue;
    packages.push_back({link.name, link.path, std::move(*manifest), std::move(steps)});
  }
  return packages;
}

std::optional<std::string> settle_houdini_majors(const DevBuildReporter& reporter, BuildLog& log) {
  if (const char* given = std::getenv("ZEL_HOUDINI_MAJORS")) {
    reporter.line(log, "info",
                  fmt::format("Using ZEL_HOUDINI_MAJORS={} from the environment", given));
    return std::nullopt;
  }
  const auto majors = installed_houdini_majors(houdini::discover_houdini_installations());
  if (majors.empty())
    return std::nullopt;
  std::string joined;
  for (const auto& major : majors)
    joined += (joined.empty() ? "" : " ") + major;
  reporter.line(
      log, "info",
      fmt::format("Providing ZEL_HOUDINI_MAJORS={} from installed Houdini versions", joined));
  return joined;
}

// The package's steps in order; the message of the first that fails.
std::optional<std::string> build_package(const DevBuildReporter& reporter, BuildLog& log,
                                         const BuildablePackage& package,
                                         const std::string& profile,
                                         const std::optional<std::string>& majors,
                                         std::chrono::seconds limit) {
  reporter.line(log, "info",
                fmt::format("=== Building {} (profile: {}) ===", package.name, profile));
  const auto variables = zel::core::prepack_variables(package.manifest, profile, majors);
  const std::string label = "dev-build:" + package.name;
  for (const auto& step : package.prepack) {
    if (!zel::package::manifest_script_entry(package.manifest, step))
      return zel::core::MissingPrepackScript{step}.message();
    reporter.line(log, "info", "prepack: " + step);
    auto prepared = zel::core::prepare_prepack_step(
        package.manifest, package.folder, step, variables,
        [&](std::string_view status) { reporter.line(log, "info", std::string(status)); });
    if (!prepared)
      return zel::core::prepack_error_message(prepared.error());
    auto code = run_build_process(reporter, log, label, *prepared, limit);
    if (!code)
      return code.error().message;
    if (*code != 0)
      return zel::core::prepack_exit_message(step, *code);
  }
  return std::nullopt;
}

} // namespace

std::string LineSplitter::finish(std::string_view line) {
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return base::text::to_utf8_lossy(line);
}

std::vector<std::string> installed_houdini_majors(std::span<const HoudiniInstallation> installs) {
  std::vector<std::uint64_t> majors;
  for (const auto& install : installs) {
    if (!install.is_valid)
      continue;
    std::string_view head = std::string_view(install.version).substr(0, install.version.find('.'));
    if (!head.empty() && head.front() == '+')
      head.remove_prefix(1);
    if (head.empty() || head.size() > 19 ||
        !std::ranges::all_of(head, [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    majors.push_back(std::stoull(std::string(head)));
  }
  std::ranges::sort(majors);
  majors.erase(std::unique(majors.begin(), majors.end()), majors.end());
  std::vector<std::string> texts;
  for (const auto major : majors)
    texts.push_back(std::to_string(major));
  return texts;
}

std::expected<void, AppError> open_build_log(BuildLog& log, std::string_view project_id,
                                             std::string_view profile) {
  auto logs = environment::logs_dir();
  if (!logs)
    return std::unexpected(std::move(logs.error()));
  const fs::path folder = *logs / "build";
  if (auto made = environment::create_app_dir_all(folder); !made)
    return std::unexpected(AppError{ErrorCode::FilesystemError,
                                    "Failed to create build log dir: " + made.error().message()});
  log.path = folder / fmt::format("build-{}.log", project_id);
  const fs::path previous = folder / fmt::format("build-{}.previous.log", project_id);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(log.path, ec))) {
    fs::rename(log.path, previous, ec);
    if (ec)
      base::log::warn(kDevBuildTarget, "Failed to rotate build log '{}' → '{}': {}",
                      log.path.string(), previous.string(), ec.message());
  }
  log.file = std::fopen(log.path.c_str(), "ae");
  if (log.file == nullptr)
    return std::unexpected(
        AppError{ErrorCode::FilesystemError,
                 fmt::format("Failed to create build log '{}': {}", log.path.string(),
                             std::error_code(errno, std::generic_category()).message())});
  std::fprintf(log.file, "=== dev-package build (profile: %.*s) ===\n",
               static_cast<int>(profile.size()), profile.data());
  return {};
}

std::expected<DevBuildOutcome, AppError> build_dev_packages(const DevBuildReporter& reporter,
                                                            const std::string& project_id,
                                                            const std::string& profile) {
  std::vector<DevPackage> links;
  {
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    auto read = db::query_dev_packages_for_target(*db, project_id);
    if (!read)
      return std::unexpected(std::move(read.error()));
    links = std::move(*read);
  }
  const auto packages = buildable_packages(links, profile);
  if (packages.empty())
    return DevBuildOutcome{false, true, 0, std::nullopt, std::nullopt, 0};

  reporter.begin(packages.size(), profile);
  emit_launch_progress(reporter.app, project_id, LaunchPhase::Building,
                       packages.size() == 1
                           ? std::string("Building 1 package...")
                           : fmt::format("Building {} packages...", packages.size()));
  BuildLog log;
  if (auto opened = open_build_log(log, project_id, profile); !opened)
    return std::unexpected(std::move(opened.error()));
  const auto majors = settle_houdini_majors(reporter, log);
  const auto limit = step_time_limit();
  std::uint64_t built = 0;
  for (const auto& package : packages) {
    if (auto failure = build_package(reporter, log, package, profile, majors, limit)) {
      reporter.line(log, "stderr", *failure);
      return reporter.finish(log, built, package.name, false);
    }
    ++built;
  }
  return reporter.finish(log, built, std::nullopt, true);
}

} // namespace desktop::launch
