// Houdini install folders as the system's uninstall list records them (Windows installers
// register each Houdini build with its name and the icon of its executable).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::houdini {

// The install folder of one uninstall entry: its name must be "Houdini " and a digit onwards
// (not the Launcher, not the engine plug-ins), and its icon must point at bin\houdini.exe
// (quotes and an icon index such as ",0" allowed). None otherwise.
std::optional<std::string> install_root_from_uninstall_entry(std::string_view display_name,
                                                             std::string_view display_icon);

// The folders of every such entry of this machine, in the list's order.
std::vector<std::filesystem::path> registry_install_roots();

} // namespace desktop::houdini
