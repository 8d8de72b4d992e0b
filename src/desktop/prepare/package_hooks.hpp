// The packages' lifecycle hooks that a preparation owes after a change of the project's
// selection: disable and uninstall before the sync (while the files are there), install and
// enable after it. A hook's failure is logged and never ends the preparation.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/projects/bf_install_state.hpp"

namespace desktop::prepare {

// The hooks due before the sync, run on the project's installed packages in `order` (see
// projects::hook_order), never in the order the file system lists them.
void run_pre_sync_hooks(const std::filesystem::path& project_folder,
                        const projects::InstallStateDiff& diff,
                        const std::vector<std::string>& order);
// The hooks due after the sync, in `order` as above; the names whose bf_install did not fail, in
// that order.
std::vector<std::string> run_post_sync_hooks(const std::filesystem::path& project_folder,
                                             const projects::InstallStateDiff& diff,
                                             const std::vector<std::string>& order);

} // namespace desktop::prepare
