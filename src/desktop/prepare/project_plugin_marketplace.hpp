// The last step of a preparation: the project's Claude Code marketplace rebuilt from the plugin
// folders its packages name, registered with Claude Code when the user asked for it, and
// unregistered when nothing is left to offer. Nothing here fails the preparation.
#pragma once

#include "desktop/prepare/preparation_context.hpp"

namespace desktop::commands {

void write_project_plugin_marketplace(const PreparationContext& context);

} // namespace desktop::commands
