// The description file `metadata.json` of a virtual environment: the set it was built for,
// when it was created and last used, and which packages have used it.
#pragma once

#include "base/codec/descriptor.hpp"
#include "base/codec/read_error.hpp"
#include "zel/core/python/resolved_set.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

struct VenvMetadata {
  std::string hash; // the set's hash, the folder's name when the file was created
  ResolvedDependencySet dependency_set;
  std::chrono::sys_seconds created_at;
  std::optional<std::chrono::sys_seconds> last_used;
  // Every identifier ever passed for this environment, first use first, no duplicates.
  std::vector<std::string> used_by_packages;
  std::string path; // the environment's folder

  friend bool operator==(const VenvMetadata&, const VenvMetadata&) = default;
};

// Times are whole seconds since 1970 (negative ones are read, and written as 0); `last_used`
// may be absent or null; unknown keys are skipped at every level.
const base::codec::RecordDesc& describe(base::codec::Tag<VenvMetadata>);

// A new record for the environment `folder` built for `set`, created and used at `now`.
VenvMetadata new_venv_metadata(const std::filesystem::path& folder,
                               const ResolvedDependencySet& set, std::chrono::sys_seconds now);

std::expected<VenvMetadata, base::codec::ReadError> read_venv_metadata(std::string_view json);

// Two-space pretty JSON in the declared key order, no final newline. None when the record
// cannot be written as JSON (text that is not UTF-8), with the reason.
std::expected<std::string, std::string> write_venv_metadata(const VenvMetadata& metadata);

} // namespace zel::core
