// Turning pip requirements and a target Python into a fully pinned set, through uv's
// `pip compile` on a temporary requirements file.
#pragma once

#include "zel/core/error/python_error.hpp"
#include "zel/core/python/python_version.hpp"
#include "zel/core/python/resolved_set.hpp"

#include <expected>
#include <span>
#include <string>

namespace zel::core {

// Installs the managed Python of the version when this run has not, then runs
// `uv pip compile <file> --python-version <version>` and reads its pins. Both run again with
// `--offline` from uv's cache when the package index cannot be reached. The requirements
// file is deleted however the call ends.
std::expected<ResolvedDependencySet, PythonError>
resolve_python_dependencies(std::span<const std::string> requirements,
                            const PythonVersion& python_version);

} // namespace zel::core
