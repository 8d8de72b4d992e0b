// The start-up steps that read the package store: the installed package paths for the cache
// reconcile, and the thread that re-applies the executable modes recorded for installed
// packages.
#pragma once

#include "desktop/shell/cache_reconcile.hpp"

namespace desktop::shell {

// The store's installed packages by package path; the store's or the listing's failure as
// text ("Failed to list packages: {}").
InstalledPackagePaths installed_package_paths();

// The body of the sweep thread: one pass, its outcome logged.
void run_exec_mode_sweep();

// Starts the sweep on a thread of its own, never joined.
void start_exec_mode_sweep();

} // namespace desktop::shell
