// A fully pinned set of Python distributions for one Python version: read from uv's compiled
// requirements, hashed into the name of its virtual environment, and kept in JSON inside that
// environment's `metadata.json`.
#pragma once

#include "base/codec/descriptor.hpp"
#include "zel/core/python/python_version.hpp"

#include <map>
#include <string>
#include <string_view>

namespace zel::core {

struct ResolvedDependencySet {
  // Normalised distribution name to its pinned version, ordered by the names' bytes.
  std::map<std::string, std::string> packages;
  PythonVersion python_version;

  friend bool operator==(const ResolvedDependencySet&, const ResolvedDependencySet&) = default;
};

// Keys `packages` (names to version strings; a later duplicate wins) and `python_version`;
// both required, unknown keys skipped.
const base::codec::RecordDesc& describe(base::codec::Tag<ResolvedDependencySet>);

// Every "name==version" line of uv's output (blank and '#' lines skipped), the name cut
// before any '[' and normalised, the version everything after the first "==". Never fails.
ResolvedDependencySet parse_compiled_requirements(std::string_view output,
                                                  const PythonVersion& python_version);

// The first 16 hexadecimal digits of SHA-256 over "python:<version>" and "name:version" of
// every package in name order: equal sets share one environment.
std::string dependency_set_hash(const ResolvedDependencySet& set);

// '-' and '.' become '_', ASCII capitals lower case, everything else stays; runs are kept.
std::string normalize_python_package_name(std::string_view name);

} // namespace zel::core
