// The Python interpreters uv installs for the package manager, each installed at most once
// per run of the program.
#pragma once

#include "zel/core/error/python_error.hpp"

#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zel::core {

// The version texts whose install succeeded in this run. Created on first use, never freed;
// the lock is never held while uv runs.
struct ManagedPythonCache {
  std::mutex mutex;
  std::unordered_set<std::string> installed;
};
ManagedPythonCache& managed_python_cache();

// uv's `python install <version>` unless it already succeeded for exactly this text. A
// failure of uv reads "Failed to install managed Python {version}: {stderr}" and is not
// remembered, so the next call tries again. Without a network, an installed Python still
// serves; one that is not fails as `IndexUnreachable` naming "Python {version}".
std::expected<void, PythonError> ensure_managed_python(std::string_view version);

} // namespace zel::core
