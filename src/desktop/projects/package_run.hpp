// What one launch or hython run knows of its packages, shared by its steps (the required-variable
// check, the project's folder, the variables its packages declare): the registries as the run
// asks them, once per package, and the installed versions it goes on with when they cannot be
// asked, so that every step sees the package versions the run really uses.
#pragma once

#include <memory>

#include "desktop/packages/package_discovery.hpp"
#include "desktop/packages/run_registries.hpp"
#include "desktop/projects/installed_versions.hpp"
#include "desktop/records/project.hpp"

namespace desktop::projects {

struct PackageRun {
  std::shared_ptr<packages::RunRegistries> registries = std::make_shared<packages::RunRegistries>();
  // Over the project's folder as it is before the run writes it anew; empty for a project
  // whose id cannot name a folder (the folder's step refuses it).
  InstalledVersionLookup keep_installed;

  // For resolving the project's package requests: a request the registries could not be asked
  // about resolves to the installed version the run keeps for it.
  packages::RunPackages resolution() const;
};

PackageRun package_run(const Project& project);

} // namespace desktop::projects
