#include "zel/core/sync/project_sync.hpp"

#include "base/log/log.hpp"
#include "base/runtime/blocking_pool.hpp"
#include "base/runtime/runtime.hpp"
#include "base/text/utf8.hpp"
#include "zel/core/project/houdini_emit.hpp"
#include "zel/core/python/dependency_collection.hpp"
#include "zel/core/python/resolve.hpp"
#include "zel/core/python/uv_install.hpp"
#include "zel/core/python/uv_run.hpp"
#include "zel/core/python/venv_dirs.hpp"
#include "zel/core/python/venv_manager.hpp"
#include "zel/package/package_info.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::project";
constexpr std::string_view kResolverTarget = "zel_core::python::resolver";
constexpr PythonVersion kDefaultPythonVersion{3, 11, std::nullopt};
// How often a wait for install tasks looks at the caller's cancel flag.
constexpr auto kCancelPoll = std::chrono::milliseconds(50);

using TaskAnswer = std::expected<InstallOutcome, ProjectError>;

// Install task answers in the order they arrive; none stands for a task that ended without
// one (it threw, or the runtime dropped it unrun).
class Completions {
public:
  struct Done {
    std::size_t index;
    std::optional<TaskAnswer> answer;
  };

  void push(Done done) {
    {
      std::lock_guard lock(mutex_);
      done_.push_back(std::move(done));
    }
    ready_.notify_one();
  }

  // The next answer, or none when `cancel` was set first.
  std::optional<Done> pop(const std::atomic<bool>* cancel) {
    std::unique_lock lock(mutex_);
    while (done_.empty()) {
      if (cancel && cancel->load())
        return std::nullopt;
      ready_.wait_for(lock, kCancelPoll);
    }
    Done done = std::move(done_.front());
    done_.pop_front();
    return done;
  }

private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Done> done_;
};

// Owned by a task's job: whatever becomes of the job, exactly one answer is pushed.
class Reporter {
public:
  Reporter(std::shared_ptr<Completions> completions, std::size_t index)
      : completions_(std::move(completions)), index_(index) {}
  Reporter(Reporter&& other) noexcept
      : completions_(std::move(other.completions_)), index_(other.index_) {}
  Reporter& operator=(Reporter&&) = delete;
  ~Reporter() {
    if (completions_)
      completions_->push({index_, std::nullopt});
  }

  void answer(TaskAnswer answer) {
    std::exchange(completions_, nullptr)->push({index_, std::move(answer)});
  }

private:
  std::shared_ptr<Completions> completions_;
  std::size_t index_;
};

void report(const SyncProgress& progress, DependencyProgress event) {
  if (progress)
    progress(event);
}

} // namespace

std::expected<std::shared_ptr<const RegistrySet>, ProjectError>
project_registry_set(const PackageProject& project, const package::PackageManifest& manifest) {
  bool needed = false;
  for (const auto& [name, spec] : manifest.dependencies)
    needed = needed || std::holds_alternative<package::RegistryDependency>(spec.value);
  if (!needed)
    return nullptr;
  std::vector<config::RegistrySourceConfig> sources;
  if (!manifest.registries.empty()) {
    for (const package::RegistryConfig& registry : manifest.registries)
      sources.push_back({registry.name, registry.url, registry.type});
  } else {
    sources = project.config->registries;
  }
  auto set = build_registry_client(sources, project.config->storage.registry_cache_dir,
                                   project.access_token);
  if (!set)
    return std::unexpected(ProjectError::RegistryConfiguration{std::move(set.error())});
  return std::make_shared<const RegistrySet>(std::move(*set));
}

namespace {

class InstallRun {
public:
  InstallRun(const PackageProject& project, const SyncOptions& options)
      : project_(project), options_(options) {}

  void start(const package::PackageManifest& manifest,
             std::shared_ptr<const std::vector<InstalledPackage>> installed,
             std::shared_ptr<const RegistrySet> registries) {
    base::runtime::Runtime* runtime = base::runtime::Runtime::current();
    for (const auto& [name, spec] : manifest.dependencies) {
      InstallTaskInput input{name,      spec,       project_.fetcher, project_.store,
                             installed, registries, project_.root,    &cancel_};
      // A dependency the store already holds needs no task: a warm sync starts no thread.
      if (auto ready = already_installed_outcome(input)) {
        report(options_.progress, {name, DependencyProgress::Stage::Started});
        report(options_.progress, {name, DependencyProgress::Stage::Installed});
        completions_->push({names_.size(), TaskAnswer(std::move(*ready))});
        names_.push_back(name);
        continue;
      }
      input.progress = [progress = options_.progress, name](std::uint64_t received,
                                                            std::optional<std::uint64_t> total) {
        report(progress, {name, DependencyProgress::Stage::Downloading, received, total});
      };
      base::runtime::Job job = [input = std::move(input), progress = options_.progress,
                                reporter = Reporter(completions_, names_.size())]() mutable {
        // Once the sync has failed or been cancelled, a task still waiting for a thread never
        // starts: it reports that it gave no answer, which the failure already accounts for.
        if (*input.cancel)
          return;
        report(progress, {input.name, DependencyProgress::Stage::Started});
        try {
          TaskAnswer answer = install_dependency_task(input);
          report(progress, {input.name, answer ? DependencyProgress::Stage::Installed
                                               : DependencyProgress::Stage::Failed});
          reporter.answer(std::move(answer));
        } catch (...) {
          report(progress, {input.name, DependencyProgress::Stage::Failed});
        }
      };
      names_.push_back(name);
      if (runtime != nullptr)
        runtime->post_blocking(std::move(job));
      else
        own_pool().post(std::move(job));
    }
  }

  // Every outcome in completion order, or the first failure once every task has stopped.
  std::expected<SyncOutcomes, SyncError> collect() {
    SyncOutcomes outcomes;
    std::optional<SyncError> failure;
    for (std::size_t pending = names_.size(); pending > 0; --pending) {
      std::optional<Completions::Done> done =
          completions_->pop(failure ? nullptr : options_.cancel);
      if (!done) {
        failure = SyncError(SyncError::Cancelled{});
        cancel_ = true;
        ++pending;
        continue;
      }
      if (failure)
        continue;
      if (!done->answer) {
        failure = SyncError(SyncError::TaskPanicked{});
        cancel_ = true;
      } else if (!*done->answer) {
        failure = SyncError(std::move(done->answer->error()));
        cancel_ = true;
      } else {
        outcomes.emplace_back(names_[done->index], std::move(**done->answer));
      }
    }
    if (failure)
      return std::unexpected(std::move(*failure));
    return outcomes;
  }

private:
  // Without the program's pool of threads, the installs share threads of their own, as many as
  // may download at once: more would only wait for a download's turn, and each thread started
  // costs a fresh process memory it has never touched (a stack, an arena, buffers).
  base::runtime::BlockingPool& own_pool() {
    if (!pool_) {
      const std::uint64_t parallel = project_.config->install.parallel_downloads;
      base::runtime::BlockingPoolOptions options{.name_prefix = "zel-install-"};
      if (parallel != 0)
        options.max_threads = static_cast<std::size_t>(parallel);
      pool_.emplace(std::move(options));
    }
    return *pool_;
  }

  const PackageProject& project_;
  const SyncOptions& options_;
  std::shared_ptr<Completions> completions_ = std::make_shared<Completions>();
  std::atomic<bool> cancel_ = false;
  std::vector<std::string> names_;
  // Last, so that it is the first to go: its end waits for the tasks, which use what is above.
  std::optional<base::runtime::BlockingPool> pool_;
};

ProjectError python_failure(const PythonError& error) {
  return ProjectError::PythonResolution{BoxedError::from(error)};
}

// The site-packages folder of the project's one environment, or none when no installed
// package needs Python packages.
std::expected<fs::path, ProjectError> ensure_environment(const ResolvedDependencySet& set,
                                                         std::span<const std::string> used_by) {
  auto root = venvs_root_dir();
  if (!root)
    return std::unexpected(python_failure(root.error()));
  auto venv = VenvManager(*root).ensure_venv(set, used_by);
  if (!venv)
    return std::unexpected(python_failure(venv.error()));
  fs::path site_packages = venv_site_packages_dir(*venv);
  base::log::info(kTarget, "Python venv site-packages: {}",
                  base::text::path_to_utf8_lossy(site_packages));
  return site_packages;
}

// The environment of the set the caller pinned: nothing is resolved, and an environment made
// before is used as it is.
std::expected<std::optional<fs::path>, ProjectError>
pinned_python_environment(const std::vector<InstalledPackage>& installed,
                          const std::vector<std::string>& used_by, const SyncOptions& options) {
  auto pins = options.python_pins(installed);
  if (!pins)
    return std::unexpected(std::move(pins.error()));
  if (!*pins || (*pins)->packages.empty())
    return std::nullopt;
  const std::string hash = dependency_set_hash(**pins);
  base::log::info(kTarget, "Using {} pinned Python packages (hash: {})", (*pins)->packages.size(),
                  hash);
  // uv is run (and installed when missing) only to make an environment that is not there yet.
  return ensure_environment(**pins, used_by);
}

std::expected<std::optional<fs::path>, ProjectError>
prepare_python_environment(const PackageProject& project,
                           const std::vector<InstalledPackage>& installed,
                           const SyncOptions& options) {
  std::vector<std::string> used_by;
  for (const InstalledPackage& package : installed)
    if (!package.manifest.python_dependencies.empty())
      used_by.push_back(
          fmt::format("{}@{}", package.manifest.package.path.text(), package.version));
  if (used_by.empty())
    return std::nullopt;
  if (options.python_pins)
    return pinned_python_environment(installed, used_by, options);

  base::log::info(kTarget, "Resolving Python pip dependencies");
  if (auto uv = ensure_uv_available(); !uv)
    return std::unexpected(python_failure(uv.error()));
  std::vector<const package::PackageManifest*> manifests;
  for (const InstalledPackage& package : installed)
    manifests.push_back(&package.manifest);
  auto project_manifest = load_project_manifest(project);
  if (!project_manifest)
    return std::unexpected(std::move(project_manifest.error()));
  std::optional<std::string> houdini;
  if (*project_manifest)
    houdini = package::manifest_houdini_lower_bound((*project_manifest)->compat);
  auto collection = collect_python_dependencies(
      manifests, houdini ? std::optional<std::string_view>(*houdini) : std::nullopt);
  if (!collection)
    return std::unexpected(python_failure(collection.error()));
  if (collection->dependencies.empty())
    return std::nullopt;

  const std::size_t count = collection->dependencies.size();
  base::log::info(kTarget, "Collected {} Python dependencies, resolving...", count);
  base::log::info(kResolverTarget, "Resolving {} Python dependencies", count);
  const PythonVersion python = collection->python_version.value_or(kDefaultPythonVersion);
  auto resolved = python_error_context(
      resolve_python_dependencies(python_requirement_lines(*collection), python),
      "Failed to run UV dependency resolution");
  if (!resolved)
    return std::unexpected(python_failure(resolved.error()));
  base::log::info(kResolverTarget, "Resolved {} Python packages", resolved->packages.size());
  base::log::info(kTarget, "Resolved {} Python packages (hash: {})", resolved->packages.size(),
                  dependency_set_hash(*resolved));

  return ensure_environment(*resolved, used_by);
}

} // namespace

std::expected<SyncOutcomes, SyncError> sync_project_dependencies(const PackageProject& project,
                                                                 const SyncOptions& options) {
  base::log::info(kTarget, "Syncing project dependencies");
  auto manifest = load_project_manifest(project);
  if (!manifest)
    return std::unexpected(std::move(manifest.error()));
  if (!*manifest) {
    base::log::info(kTarget, "No project manifest found, nothing to sync");
    return SyncOutcomes{};
  }
  return sync_manifest_dependencies(project, **manifest, options);
}

std::expected<SyncOutcomes, SyncError>
sync_manifest_dependencies(const PackageProject& project, const package::PackageManifest& manifest,
                           const SyncOptions& options) {
  auto registries =
      options.registries
          ? std::expected<std::shared_ptr<const RegistrySet>, ProjectError>(options.registries)
          : project_registry_set(project, manifest);
  if (!registries)
    return std::unexpected(std::move(registries.error()));
  auto snapshot = list_installed_packages(*project.store);
  if (!snapshot)
    return std::unexpected(ProjectError::from_storage(std::move(snapshot.error())));

  SyncOutcomes outcomes;
  {
    InstallRun run(project, options);
    run.start(manifest, std::make_shared<const std::vector<InstalledPackage>>(std::move(*snapshot)),
              std::move(*registries));
    auto collected = run.collect();
    if (!collected)
      return std::unexpected(std::move(collected.error()));
    outcomes = std::move(*collected);
  }
  std::vector<InstalledPackage> installed;
  for (const auto& [name, outcome] : outcomes)
    installed.push_back(outcome.installed);

  auto site_packages = prepare_python_environment(project, installed, options);
  if (!site_packages)
    return std::unexpected(std::move(site_packages.error()));
  const package::RuntimeEnv& runtime = manifest.runtime;
  const fs::path& packages_dir = project.paths.packages_dir;
  for (const InstalledPackage& package : installed)
    if (auto written = write_houdini_manifest(packages_dir, package, *site_packages, runtime);
        !written)
      return std::unexpected(std::move(written.error()));
  if (auto written = write_project_overrides(packages_dir, runtime); !written)
    return std::unexpected(std::move(written.error()));
  if (auto removed = remove_stale_houdini_manifests(packages_dir, installed); !removed)
    return std::unexpected(std::move(removed.error()));
  base::log::info(kTarget, "Successfully synced project dependencies");
  return outcomes;
}

} // namespace zel::core
