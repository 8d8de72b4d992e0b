#include "desktop/commands/houdini/platform_id.hpp"

#include "platform/host.hpp"

namespace desktop::commands::houdini {

std::string sidefx_get_platform_id(const context::CommandContext&) {
  return std::string(platform::host().sidefx_build_platform);
}

} // namespace desktop::commands::houdini
