#include "zel/core/python/venv_manager.hpp"

#include "base/fs/read_text_file.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "base/time/rfc3339.hpp"
#include "platform/fs/directory.hpp"
#include "platform/fs/file_lock.hpp"
#include "zel/core/python/managed_python.hpp"
#include "zel/core/python/requirements_file.hpp"
#include "zel/core/python/uv_offline.hpp"
#include "zel/core/python/venv_dirs.hpp"
#include "zel/core/python/venv_metadata.hpp"
#include "zel/core/store/atomic_file.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kTarget = "zel_core::python::venv";
constexpr std::string_view kDistInfo = ".dist-info";

bool entry_exists(const fs::path& path) {
  std::error_code code;
  return fs::symlink_status(path, code).type() != fs::file_type::not_found && !code;
}

PythonError io_error(std::string op, const fs::path& path, std::error_code code) {
  return PythonError::from_io(
      base::fs::IoOp{std::move(op), path, base::fs::IoError::from_code(code)});
}

// The normalised distribution names of the `.dist-info` entries of the folder.
std::unordered_set<std::string> installed_distributions(const std::vector<std::string>& names) {
  std::unordered_set<std::string> installed;
  for (std::string name : names) {
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (!name.ends_with(kDistInfo))
      continue;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - kDistInfo.size());
    const std::size_t dash = stem.rfind('-');
    if (dash == std::string_view::npos)
      continue;
    installed.insert(normalize_python_package_name(stem.substr(0, dash)));
  }
  return installed;
}

bool has_environment_marker(std::string_view pinned) {
  return pinned.find(';') != std::string_view::npos;
}

std::expected<void, PythonError> install_venv_packages(const fs::path& folder,
                                                       const ResolvedDependencySet& deps) {
  std::vector<std::string> lines;
  lines.reserve(deps.packages.size());
  for (const auto& [name, version] : deps.packages)
    lines.push_back(name + "==" + version);
  auto file = write_requirements_file(lines);
  if (!file)
    return std::unexpected(std::move(file.error()));
  const fs::path python = venv_python_exe(folder);
  if (!base::text::is_valid_utf8(python.string()))
    return std::unexpected(PythonError::NonUtf8Path{python});
  auto installed =
      python_error_context(run_uv_reaching_index({"pip", "install", "-r", file->path().string(),
                                                  "--python", python.string()}),
                           "Failed to install packages into virtual environment");
  if (!installed)
    return std::unexpected(std::move(installed.error()));

  const fs::path site_packages = venv_site_packages_dir(folder);
  if (!entry_exists(site_packages) || !site_packages_has_expected_packages(site_packages, deps))
    return std::unexpected(PythonError::VenvVerification{site_packages});
  base::log::debug(kTarget, "Installed {} packages in virtual environment", deps.packages.size());
  return {};
}

std::expected<void, PythonError> create_venvs_dir(const fs::path& venvs_dir) {
  std::error_code code;
  fs::create_directories(venvs_dir, code);
  if (code)
    return std::unexpected(io_error("create venvs directory", venvs_dir, code));
  return {};
}

std::expected<void, PythonError> create_venv(const fs::path& venvs_dir, const fs::path& folder,
                                             const ResolvedDependencySet& deps) {
  if (auto made = create_venvs_dir(venvs_dir); !made)
    return made;
  const std::string version = python_version_text(deps.python_version);
  if (auto ensured = ensure_managed_python(version); !ensured)
    return ensured;
  auto created = python_error_context(run_uv({"venv", folder.string(), "--python", version}),
                                      "Failed to create virtual environment");
  if (!created)
    return std::unexpected(std::move(created.error()));
  if (!deps.packages.empty()) {
    if (auto installed = install_venv_packages(folder, deps); !installed)
      return installed;
  }
  base::log::info(kTarget, "Virtual environment created at {}", folder.string());
  return {};
}

std::expected<VenvMetadata, PythonError> load_venv_metadata(const fs::path& file) {
  auto text = base::fs::read_text_file(file);
  if (!text)
    return std::unexpected(
        PythonError::from_io(base::fs::IoOp{"read venv metadata file", file, text.error().error}));
  auto metadata = read_venv_metadata(*text);
  if (!metadata)
    return std::unexpected(PythonError::MetadataParse{file, metadata.error().message()});
  return std::move(*metadata);
}

std::expected<void, PythonError> record_venv_usage(const fs::path& folder,
                                                   const ResolvedDependencySet& deps,
                                                   std::span<const std::string> used_by) {
  const fs::path file = folder / "metadata.json";
  // One reading of the clock, so that a new record was created and last used at one time.
  const auto now = std::chrono::floor<std::chrono::seconds>(base::time::clock().now());
  VenvMetadata metadata;
  if (entry_exists(file)) {
    auto loaded = load_venv_metadata(file);
    if (!loaded)
      return std::unexpected(std::move(loaded.error()));
    metadata = std::move(*loaded);
  } else {
    metadata = new_venv_metadata(folder, deps, now);
  }
  for (const std::string& id : used_by) {
    auto& users = metadata.used_by_packages;
    if (std::find(users.begin(), users.end(), id) == users.end())
      users.push_back(id);
  }
  metadata.last_used = now;
  auto json = write_venv_metadata(metadata);
  if (!json)
    return std::unexpected(PythonError::MetadataSerialize{json.error()});
  if (auto written = write_file_atomically(file, *json); !written)
    return std::unexpected(PythonError::from_io(std::move(written.error())));
  return {};
}

} // namespace

bool site_packages_has_expected_packages(const fs::path& site_packages,
                                         const ResolvedDependencySet& deps) {
  auto entries = platform::fs::list_dir(site_packages);
  if (!entries || deps.packages.empty())
    return false;
  std::vector<std::string> names;
  names.reserve(entries->size());
  for (auto& entry : *entries)
    names.push_back(base::text::to_utf8_lossy(entry.name));
  const auto installed = installed_distributions(names);
  return std::all_of(deps.packages.begin(), deps.packages.end(), [&](const auto& pin) {
    return installed.contains(pin.first) || has_environment_marker(pin.second);
  });
}

std::optional<std::string> venv_rebuild_reason(const fs::path& folder,
                                               const ResolvedDependencySet& deps) {
  if (!deps.packages.empty()) {
    const fs::path site_packages = venv_site_packages_dir(folder);
    if (!entry_exists(site_packages))
      return "site-packages missing";
    if (!site_packages_has_expected_packages(site_packages, deps))
      return "site-packages missing expected packages";
  }
  const fs::path file = folder / "metadata.json";
  if (entry_exists(file)) {
    auto text = base::fs::read_text_file(file);
    if (!text)
      return "metadata.json is unreadable";
    if (!read_venv_metadata(*text))
      return "metadata.json is from an incompatible schema";
  }
  return std::nullopt;
}

std::expected<fs::path, PythonError>
VenvManager::ensure_venv(const ResolvedDependencySet& deps,
                         std::span<const std::string> used_by) const {
  const std::string hash = dependency_set_hash(deps);
  const fs::path folder = venvs_dir_ / hash;
  // Uses of one set by several threads or processes take turns, so that none builds or
  // removes the folder while another builds, tests or records it; the later ones then find the
  // environment built and reuse it.
  if (auto made = create_venvs_dir(venvs_dir_); !made)
    return std::unexpected(std::move(made.error()));
  const fs::path lock_path = venvs_dir_ / ("." + hash + ".lock");
  auto lock = platform::fs::FileLock::acquire(lock_path);
  if (!lock)
    return std::unexpected(io_error("lock virtual environment", lock_path, lock.error()));
  if (entry_exists(folder)) {
    if (auto reason = venv_rebuild_reason(folder, deps)) {
      base::log::warn(kTarget, "Rebuilding venv {}: {}", hash, *reason);
      std::error_code code;
      fs::remove_all(folder, code);
      if (code)
        return std::unexpected(io_error("remove stale virtual environment", folder, code));
    }
  }
  if (!entry_exists(folder)) {
    base::log::info(kTarget, "Creating virtual environment for dependency set {}", hash);
    if (auto created = create_venv(venvs_dir_, folder, deps); !created)
      return std::unexpected(std::move(created.error()));
  } else {
    base::log::debug(kTarget, "Using existing virtual environment: {}", hash);
  }
  if (auto recorded = record_venv_usage(folder, deps, used_by); !recorded)
    return std::unexpected(std::move(recorded.error()));
  return folder;
}

} // namespace zel::core
