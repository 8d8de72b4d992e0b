// The search of a git registry index: every package file of the clone read and matched.
#pragma once

#include "zel/core/registry/package_registry.hpp"

#include <filesystem>
#include <string_view>

namespace zel::core {

// Walks `root` depth-first in the file system's order without following links (".git"
// included) and reads every file named *.json but config.json. Of each file's entries whose
// lower-cased name, or else description, holds the lower-cased query, the one with the
// greatest `vers` text (by bytes; the first of equals) joins the result. An empty query
// matches every entry; a missing root gives no packages. A walk failure is GitError
// "Failed to walk registry cache: {}"; a file that cannot be read or parsed fails as
// read_index_file does.
std::expected<SearchResults, RegistryError> search_index(const std::filesystem::path& root,
                                                         std::string_view query);

} // namespace zel::core
