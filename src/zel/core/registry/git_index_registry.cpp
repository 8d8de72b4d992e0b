#include "zel/core/registry/git_index_registry.hpp"
#include "zel/core/registry/git_source_checks.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "zel/core/registry/git_command.hpp"
#include "zel/core/registry/index_file.hpp"
#include "zel/core/registry/index_search.hpp"

#include <fmt/format.h>

namespace zel::core {
namespace {

constexpr std::string_view kLogTarget = "zel_core::registry::git";

RegistryError git_error(std::string text) {
  return RegistryError(RegistryError::GitError{std::move(text)});
}

// An index that was never cloned holds nothing to answer from: a clone that fails leaves the
// registry as unaskable as an HTTP one that cannot be reached.
RegistryError clone_error(std::string text, std::string_view registry) {
  return RegistryError(RegistryError::GitError{std::move(text), true, std::string(registry)});
}

// Whether anything, a dangling link included, stands at `path`.
bool something_at(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The index file must be reached without a link on the way below the clone's root: a link
// could lead anywhere on the disk.
bool passes_a_link(const std::filesystem::path& root, const std::filesystem::path& file) {
  std::filesystem::path at = root;
  for (const auto& part : file.lexically_relative(root)) {
    at /= part;
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(at, error)))
      return true;
  }
  return false;
}

} // namespace

GitIndexRegistry::GitIndexRegistry(std::string name, std::string url, std::filesystem::path path)
    : name_(std::move(name)), url_(std::move(url)), path_(std::move(path)) {}

bool registry_index_present(const GitIndexRegistry& registry) {
  std::error_code error;
  (void)std::filesystem::status(registry.path() / "config.json", error);
  return !error;
}

std::expected<void, RegistryError> GitIndexRegistry::sync_index() const {
  if (something_at(path_ / ".git")) {
    base::log::info(kLogTarget, "Updating registry index '{}'...", name_);
    auto run = run_git({"pull", "--ff-only", "-q"}, path_);
    if (!run)
      return std::unexpected(git_error("Failed to run git pull: " + run.error().message()));
    if (!run->status.success())
      return std::unexpected(git_error(fmt::format("Git pull failed for '{}': {}", name_,
                                                   base::text::to_utf8_lossy(run->error_output))));
    return {};
  }
  base::log::info(kLogTarget, "Cloning registry index '{}' from {}...", name_, url_);
  // A URL that git would read as an option, or a transport that runs programs, never
  // reaches it; the set refuses such sources when it is built.
  if (auto problem = git_url_problem(url_))
    return std::unexpected(git_error("Git clone failed: " + *problem));
  const std::filesystem::path parent = path_.parent_path();
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error)
    return std::unexpected(RegistryError(RegistryError::Io{base::fs::IoOp{
        "create registry cache parent", parent, base::fs::IoError::from_code(error)}}));
  auto run = run_git({"clone", "--depth=1", "-q", "--", url_, path_.string()}, {});
  if (!run)
    return std::unexpected(clone_error("Failed to run git clone: " + run.error().message(), name_));
  if (!run->status.success())
    return std::unexpected(
        clone_error("Git clone failed: " + base::text::to_utf8_lossy(run->error_output), name_));
  return {};
}

std::expected<void, RegistryError> GitIndexRegistry::ensure_index() const {
  if (registry_index_present(*this))
    return {};
  return sync_index();
}

std::expected<SearchResults, RegistryError> GitIndexRegistry::search(std::string_view query) const {
  if (auto ready = ensure_index(); !ready)
    return std::unexpected(std::move(ready.error()));
  return search_index(path_, query);
}

std::expected<std::vector<RegistryEntry>, RegistryError>
GitIndexRegistry::get_versions(std::string_view name) const {
  if (auto ready = ensure_index(); !ready)
    return std::unexpected(std::move(ready.error()));
  auto file = index_file_path(path_, name);
  if (!file)
    return std::unexpected(std::move(file.error()));
  std::error_code error;
  (void)std::filesystem::status(*file, error);
  if (error)
    return std::unexpected(RegistryError(RegistryError::PackageNotFound{std::string(name)}));
  if (passes_a_link(path_, *file))
    return std::unexpected(RegistryError(RegistryError::Io{
        base::fs::IoOp{"read registry index", *file,
                       base::fs::IoError::other("the index file is reached through a "
                                                "symbolic link")}}));
  return read_index_file(*file);
}

std::expected<RegistryEntry, RegistryError>
GitIndexRegistry::get_version(std::string_view name, std::string_view version) const {
  auto entries = get_versions(name);
  if (!entries)
    return std::unexpected(std::move(entries.error()));
  std::erase_if(*entries, [&](const RegistryEntry& entry) { return entry.vers != version; });
  if (entries->empty())
    return std::unexpected(
        RegistryError(RegistryError::VersionNotFound{std::string(name), std::string(version)}));
  auto chosen = select_build_for_host(std::span<const RegistryEntry>(*entries), name, version);
  if (!chosen)
    return std::unexpected(std::move(chosen.error()));
  return chosen->get();
}

std::expected<void, RegistryError> GitIndexRegistry::refresh() const {
  return sync_index();
}

} // namespace zel::core
