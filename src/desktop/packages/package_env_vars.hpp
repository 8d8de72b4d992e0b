// A package's `[runtime]` entries as flat environment-variable rows, for the project form, the
// required-variable check and the plugin lists: values known without Houdini running, that is
// plain values and branches that depend on the install source alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/packages/package_types.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::packages {

// Appends the manifest's rows in table order. An entry without a value gives a required row
// with an empty value; a branch list gives the first branch without a Houdini, OS or Python
// condition whose install source (if any) matches `dev`, or no row (logged at debug). With
// `expand`, each "$ZEL_PACKAGE_ROOT" becomes `root`.
void flatten_package_env_vars(const ::zel::package::PackageManifest& manifest,
                              std::string_view root, bool expand, bool dev,
                              std::vector<PackageEnvVar>& out);

} // namespace desktop::packages
