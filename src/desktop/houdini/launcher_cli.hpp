// Where the SideFX Launcher's command-line installer is, and whether this machine has it.
#pragma once

#include <filesystem>
#include <optional>

namespace desktop::houdini {

// The installer at the host's fixed place (base::endpoints::sidefx_launcher_cli) when anything
// exists there; none otherwise. No other place is searched.
std::optional<std::filesystem::path> launcher_cli_path();

} // namespace desktop::houdini
