// One virtual environment per pinned dependency set, named by the set's hash under one root
// folder: reused while it passes a short test, rebuilt when it does not, and every use
// recorded in its `metadata.json`.
#pragma once

#include "zel/core/error/python_error.hpp"
#include "zel/core/python/resolved_set.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace zel::core {

class VenvManager {
public:
  // Touches nothing on disk; the root is made when the first environment is built.
  explicit VenvManager(std::filesystem::path venvs_dir) : venvs_dir_(std::move(venvs_dir)) {}

  const std::filesystem::path& venvs_dir() const { return venvs_dir_; }

  // `<venvs_dir>/<hash>`: reused when it passes the reuse test, else removed and built with
  // uv (the managed Python, `venv`, then `pip install -r` of the pins); then `used_by` is
  // added to its `metadata.json` and `last_used` set to now. Calls for one set take turns
  // through the lock file `<venvs_dir>/.<hash>.lock`, also across processes.
  std::expected<std::filesystem::path, PythonError>
  ensure_venv(const ResolvedDependencySet& deps, std::span<const std::string> used_by) const;

private:
  std::filesystem::path venvs_dir_;
};

// Why the folder cannot be reused, or none: "site-packages missing", "site-packages missing
// expected packages", "metadata.json is unreadable", "metadata.json is from an incompatible
// schema". Starts no process.
std::optional<std::string> venv_rebuild_reason(const std::filesystem::path& folder,
                                               const ResolvedDependencySet& deps);

// Whether every pinned package has a `<name>-<version>.dist-info` entry in the folder (names
// compared normalised). Pins that carry an environment marker (" ; ...") may be absent, since
// an installer leaves out what does not apply to this host. An empty set gives no.
bool site_packages_has_expected_packages(const std::filesystem::path& site_packages,
                                         const ResolvedDependencySet& deps);

} // namespace zel::core
