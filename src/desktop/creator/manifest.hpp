// Editing a package folder's `zel.toml` from the creator tools: its identity and its Houdini
// range, given as two plain bounds and turned back into a requirement.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/creator/manifest_info.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::creator {

// ">={min}, <{max}", ">={min}", "<{max}" or none; an empty bound counts as absent. With
// `max_inclusive` the maximum is written "<={max}".
std::optional<std::string> houdini_compat_from_bounds(const std::optional<std::string>& minimum,
                                                      const std::optional<std::string>& maximum,
                                                      bool max_inclusive = false);

// The edits of one update; an absent value leaves its key as it is.
struct ManifestEdits {
  std::optional<std::string> package_path = {};
  std::optional<std::string> name = {};
  std::optional<std::string> version = {};
  // The empty text removes the description.
  std::optional<std::string> description = {};
  // The empty text removes that bound.
  std::optional<std::string> houdini_min = {};
  std::optional<std::string> houdini_max = {};
};

// Reads `<folder>/zel.toml`, applies the edits, checks them, and replaces the file whole (the
// file is untouched by any failure). A maximum the edits leave as it was keeps an inclusive
// "<=" form. The summary of the manifest as written.
std::expected<PackageManifestInfo, AppError>
update_package_manifest(const std::filesystem::path& folder, const ManifestEdits& edits);

} // namespace desktop::creator
