// Turns a package sync that failed because a package's files are held by another process into
// an error naming the running Houdini sessions of this application that hold it.
#pragma once

#include "desktop/records/app_error.hpp"
#include "desktop/session/registry.hpp"

namespace desktop::launch {

// The given error unchanged unless its message is the store's "Package {name}@{version} is in
// use by another process; ..." and a live session whose project dev-links that package (same
// text after the last "/") exists; then a package_error listing those sessions by process id.
AppError explain_package_contention(const session::SessionRegistry& registry, AppError error);

} // namespace desktop::launch
