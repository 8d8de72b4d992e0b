// The SideFX platform id of this host, so that the front-end offers what fits the host.
#pragma once

#include <string>

#include "desktop/context/command_context.hpp"

namespace desktop::commands::houdini {

// `sidefx_get_platform_id`: the host's SideFX build platform; it cannot fail.
std::string sidefx_get_platform_id(const context::CommandContext& context);

} // namespace desktop::commands::houdini
