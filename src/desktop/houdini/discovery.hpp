// Finding the Houdini installations on this machine, and inspecting one folder the user names.
// Nothing is cached: every call looks at the disk, the uninstall list and the database again.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/houdini_installation.hpp"

namespace desktop::houdini {

// Where discovery looks, in its order of precedence: the first find of a folder wins.
struct DiscoverySources {
  // The host's install root ("/opt"); only entries named houdini* or hfs* (any case).
  std::filesystem::path default_root;
  // The builds this application installed for the user (same name rule).
  std::filesystem::path user_root;
  // The user's own folders: each is a candidate itself, and so is every entry in it.
  std::vector<std::string> search_paths;
  // Install folders the system's uninstall list names.
  std::vector<std::filesystem::path> registry_roots;
};

// The sources of this machine: the host's root (tests may move it), the app's own `houdini`
// folder, the `houdini_search_paths` setting and the uninstall list.
DiscoverySources machine_discovery_sources();

// The installation in `path` (a folder, or a file whose folder is looked at): the folder must
// hold the host's `bin/houdini` and give a version through its name or its version header.
// Not marked managed.
std::optional<HoudiniInstallation> inspect_installation(const std::filesystem::path& path);

// The folder's canonical path as text; the path unchanged when it cannot be canonicalised.
// Windows' extended-length prefixes are dropped ("\\?\UNC\" becomes "\\").
std::string canonical_install_path(const std::filesystem::path& path);
std::string strip_extended_length_prefix(std::string text);

// Every installation the sources hold, each canonical folder once, in discovery order.
std::vector<HoudiniInstallation> discover_in(const DiscoverySources& sources);

// Sets `managed` on each installation whose version equals a record's version byte for byte.
void mark_managed(std::vector<HoudiniInstallation>& installs,
                  const std::vector<db::ManagedInstallation>& records);

// `discover_houdini_installations`: discovery over machine_discovery_sources(), marked from
// the database when it can be read. Never fails.
std::vector<HoudiniInstallation> discover_houdini_installations();

// `validate_houdini_installation`: internal_error "Path must be absolute: {}" or "Path does
// not exist or is inaccessible: {} ({})"; houdini_error "Not a Houdini installation: {}".
std::expected<HoudiniInstallation, AppError> validate_houdini_installation(std::string_view path);

} // namespace desktop::houdini
