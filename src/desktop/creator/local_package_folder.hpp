// A local package folder as the creator tools first meet it: its summary as a package (with or
// without a manifest yet), and the scaffold of a new package written into it.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "desktop/creator/local_package.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::creator {

// A folder that does not exist or is not a folder is a validation_error; an unreadable or
// invalid manifest is its loader's error. Without a manifest the identifier is empty.
std::expected<LocalPackageInfo, AppError> validate_local_package(const std::string& path);

struct NewLocalPackage {
  std::string path;
  std::string package_path;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> version;
  std::optional<std::string> houdini_min;
  std::optional<std::string> houdini_max;
  std::optional<bool> bare;
};

// Writes the new package's `zel.toml` (and, unless `bare`, its starter folders and files, never
// over a file that is already there) into `path`, made when missing. A folder that already has a
// `zel.toml` is refused. The version defaults to "0.1.0"; without bounds the Houdini
// requirement is the scaffold's default.
std::expected<LocalPackageInfo, AppError> init_local_package(NewLocalPackage request);

} // namespace desktop::creator
