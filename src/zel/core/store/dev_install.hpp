// The building blocks of store installs: the tree copy, the fingerprint of a developer's
// folder, staging and committing a developer copy, replacing or removing an install entry
// (a folder or a directory link) without ever following a link.
#pragma once

#include "zel/core/error/storage_error.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zel::core {

// Copies the whole tree of `source` into `target` (created with its parents), links not
// followed while walking; a link is copied as the content it points at, so a link to a
// folder fails ("copy file to"). Stops at the first failure, leaving what was copied.
std::expected<void, StorageError> copy_package_tree(const std::filesystem::path& source,
                                                    const std::filesystem::path& target);

// SHA-256, as 64 lower-case hex digits, over every regular file's relative path, size and
// modification time (never its contents), in component-wise path order.
std::expected<std::string, std::error_code>
fingerprint_dev_source(const std::filesystem::path& source);

std::filesystem::path dev_copy_path(const std::filesystem::path& container,
                                    std::string_view fingerprint);

// Renames staging onto the final copy folder. Losing the race to an identical copy that
// another install committed first (its `zel.toml` is there) counts as success.
std::expected<void, StorageError> commit_dev_copy(const std::filesystem::path& staging,
                                                  const std::filesystem::path& final_copy);

// A container that is a link (left by an earlier developer link) is removed, with a warning;
// a real folder stays with all its copies.
std::expected<void, StorageError> replace_prior_dev_link(const std::filesystem::path& container);

// `<folder>/zel.toml` is a regular file (links followed).
bool has_package_manifest(const std::filesystem::path& folder);

// Removes whatever stands at `target` (nothing there is fine), with the warning for a link or
// for an existing version.
std::expected<void, StorageError> clear_install_target(const std::filesystem::path& target,
                                                       std::string_view name,
                                                       std::string_view version);

// Removes one entry, whose own status (not followed) is `status`: its `.exec-modes` sidecar
// first, then a link as a link, a folder with everything below it. Permission denied is
// `PackageInUse`.
std::expected<void, StorageError> remove_install_entry(const std::filesystem::path& entry,
                                                       std::filesystem::file_status status,
                                                       std::string_view name,
                                                       std::string_view version);

// Puts the complete entry `staged`, built beside `target`, in place of `target` in one step
// (what stood there is swapped out and then removed), so that readers never see a half
// entry nor a missing one. Logs the replacement warnings of `clear_install_target`.
std::expected<void, StorageError> publish_install_entry(const std::filesystem::path& staged,
                                                        const std::filesystem::path& target,
                                                        std::string_view name,
                                                        std::string_view version);

} // namespace zel::core
