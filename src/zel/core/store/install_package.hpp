// Installing one package version into the store from a folder holding its `zel.toml`: a copy
// of an unpacked archive, a content-addressed copy of a developer's folder, or a link to it.
// Every mode publishes by rename, so the store shows the old entry or the new one, never a
// half-made one.
#pragma once

#include "zel/core/error/storage_error.hpp"
#include "zel/core/store/storage.hpp"

#include <expected>
#include <filesystem>

namespace zel::core {

enum class InstallMode {
  Registry, // <packages>/<slug>@<version>, a copy
  DevCopy,  // <packages>/_dev/<slug>@<version>/<fingerprint>, a copy
  DevLink,  // <packages>/_dev/<slug>@<version>, a link to the folder
};

// Blocks. A developer link for a package that declares native platforms is made as a copy,
// so that rebuilding it in place is not blocked by a running Houdini.
std::expected<InstalledPackage, StorageError>
install_package(const StorageManager& store, const std::filesystem::path& source, InstallMode mode);

} // namespace zel::core
