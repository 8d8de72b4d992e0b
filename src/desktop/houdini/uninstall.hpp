// Removing Houdini installations: the folders (through the Launcher's uninstall first when the
// Launcher is there) and the records of managed installs. Only installations that discovery
// reports can be removed; a folder still there afterwards is a failure and keeps its record.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/db/mod.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/houdini_installation.hpp"
#include "desktop/records/unit.hpp"

namespace desktop::houdini {

// The discovered installation that `path` names (as discovery writes it, or a path whose
// canonical form is that), or none.
const HoudiniInstallation* discovered_installation(std::span<const HoudiniInstallation> list,
                                                   std::string_view path);

// The newest record that belongs to the installation: the same version, byte for byte. An
// empty version has no record.
std::optional<db::ManagedInstallation>
record_for_installation(std::span<const db::ManagedInstallation> newest_first,
                        const HoudiniInstallation& install);

// Deletes the folders with administrator rights behind one prompt where the host asks for
// them; runs the deletes directly elsewhere. houdini_error "Failed to run elevated delete: {}"
// when the deleting program cannot start, "Failed to delete installation: {}" when it fails
// or a folder is still there afterwards (the folders that went are gone either way).
std::expected<void, AppError> elevated_delete(std::span<const std::string> paths);

// `uninstall_houdini` and `uninstall_houdini_batch`; plain functions so that every caller
// (the front-end, the remote API) runs the same body.
std::expected<Unit, AppError> uninstall_houdini(std::string path);
std::expected<Unit, AppError> uninstall_houdini_batch(std::vector<std::string> paths);

} // namespace desktop::houdini
