// Names of the folders where store entries and fetched packages are built before one rename
// publishes them. Each is unique within the process (a process-wide counter) and across
// processes (the process id).
#pragma once

#include <filesystem>
#include <string_view>

namespace zel::core {

// Store entries being built; the store listing never reads these.
inline constexpr std::string_view kStagingPrefix = ".zel-stage-";

// `<parent>/.stage-<process id>-<n>`: a developer copy being made. Creates nothing.
std::filesystem::path dev_staging_path(const std::filesystem::path& parent);

// `<parent>/.zel-stage-<process id>-<n>`: a registry copy, a link or an extracted archive
// being made. Creates nothing.
std::filesystem::path store_staging_path(const std::filesystem::path& parent);

} // namespace zel::core
