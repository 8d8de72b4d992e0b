// A Houdini installation found on this machine, as the front-end and the remote API see it.
// Written only.
#pragma once

#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"
#include "desktop/records/project_fields.hpp"

namespace desktop {

struct HoudiniInstallation {
  std::string version;
  std::string path;
  std::string build_number;
  Platform platform = Platform::Windows;
  bool is_valid = false;
  bool managed = false;                // installed by the desktop itself
  std::optional<bool> symbols_present; // debug symbols; none where a platform has no such files
};

const base::codec::RecordDesc& describe(base::codec::Tag<HoudiniInstallation>);

} // namespace desktop
