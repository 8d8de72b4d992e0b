// What a package's release archive holds beside the folder's own files, and which platform it
// is packed for: the same for the program's Release and for `zel pack`, so that both make the
// same bytes of the same folder.
#pragma once

#include "zel/core/pack/packer.hpp"
#include "zel/package/houdini_requirement.hpp"
#include "zel/package/manifest.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zel::core {

// Every packed file under `<slug>/`, beside the generated Houdini package file `<slug>.json`,
// unless the folder ships its own file of that name at the top (which is then packed under the
// slug like any other file). Fails with the condition that does not translate.
std::expected<InjectedFiles, package::ConditionError>
release_injected_files(const std::filesystem::path& folder,
                       const package::PackageManifest& manifest);

// This host's platform key for a native package (one that lists platforms); none for a
// universal one.
std::optional<std::string_view> release_target_platform(const package::PackageManifest& manifest);

} // namespace zel::core
