// The package files of a git registry index: where a package's file lies in the clone, and
// the reading of one file of JSON lines into its entries.
#pragma once

#include "zel/core/registry/package_registry.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

namespace zel::core {

// <root>/<creator>/<slug>.json of the lower-cased name, split at its first "/" (the slug may
// hold more; each becomes a folder). ParseError "Package name '{}' is not a scoped path
// (expected 'creator/slug')" for a name without "/", and for one with a part that is empty,
// "." or "..", or holds "\" or NUL, which would lead out of the index.
std::expected<std::filesystem::path, RegistryError>
index_file_path(const std::filesystem::path& root, std::string_view name);

// The entries of an index file's text, in order: lines end with "\n" (a "\r" before it
// goes with the trimming), each trimmed of Unicode white space, blank ones skipped, each
// other one an entry. The first line that is not fails with ParseError "Failed to parse line
// {} of {}: {}" (counting every line from 1, and the file named by `file`).
std::expected<std::vector<RegistryEntry>, RegistryError>
parse_index_text(std::string_view text, const std::filesystem::path& file);

// Reads the file (Io "read registry index" when it cannot be read or is not UTF-8) and
// parses it as above.
std::expected<std::vector<RegistryEntry>, RegistryError>
read_index_file(const std::filesystem::path& file);

} // namespace zel::core
