// The `zel.toml` a project's folder gets before every run: the project as a package whose
// dependencies are its packages (pinned, resolved against the registries, or linked to a
// developer's or a local folder), with the registries, the Houdini versions it is meant for and
// its environment variables.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error/error_family.hpp"
#include "desktop/packages/run_registries.hpp"
#include "desktop/projects/installed_versions.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::projects {

inline constexpr std::string_view kSetupTarget =
    "brackenfold_desktop_lib::commands::project::setup";

// The project's package ids less every id whose name a disabled id names, with the default
// package first when the project includes it. Version texts are kept.
std::vector<std::string> effective_package_ids(const Project& project);

// The scope of the manifest's package path: the organization's slug, else the signed-in
// user's username slugged, else "local".
std::string project_manifest_scope(const Project& project);

// The logged copy of a manifest: the values of its [runtime] section never reach the log.
std::string redacted_manifest(std::string_view text);

// The project's links could not be read, or its registries could not be opened as a set.
struct ManifestSetupFailed {
  std::string text;
  std::string message() const { return text; }
};

// A registry could not say whether a package exists: it could not be reached, it failed, or its
// answer did not read. Only a definite "no such package" writes the package off; this would
// otherwise have the sync uninstall a package the project still lists.
struct RegistryLookupFailed {
  std::string name;
  std::string reason; // the registry error's own text
  // Why no installed version could stand in, when the run would have taken one.
  std::string installed{};
  // The version text the project gives the package, if any.
  std::string wanted{};
  // The registry that could not be asked, when known; empty for one that answered.
  std::string registry{};
  std::string message() const;
};

using ManifestError = base::ErrorFamily<ManifestSetupFailed, RegistryLookupFailed>;

struct GeneratedManifest {
  std::string text;
  // The packages the manifest leaves out (no registry lists them, or only yanked versions), in
  // the project's order: the run goes on without them, and the user must hear of it.
  std::vector<std::string> left_out;
  // The packages the registries could not be asked about, kept at the version installed here
  // ("{name}@{version}"), in the project's order: those given without a version, and those
  // whose version (or range) the store does not hold as written.
  std::vector<std::string> kept_installed;
};

// The manifest, or what stopped it. A package no registry knows only gets a comment. With
// `keep_installed`, a package the registries cannot be asked at all about (not one that answered
// with an error) gets the version it chooses, and the run goes on with what is installed; without
// it, or when it chooses none, that ends the generation. A pinned version is written as given
// without asking the registries, except with `keep_installed` when the store does not hold it as
// written: the registries are then asked for it, so that one out of reach is known before the
// sync would fail on it. The registries asked are `registries` when given (a run's, which keeps
// their answers), else the configured ones opened for this manifest.
std::expected<GeneratedManifest, ManifestError>
generate_project_manifest(const Project& project, bool use_dev_overrides,
                          const InstalledVersionLookup& keep_installed = {},
                          packages::RunRegistries* registries = nullptr);

} // namespace desktop::projects
