#include "desktop/houdini/launcher_cli.hpp"

#include <system_error>

#include "base/endpoints/endpoints.hpp"

namespace desktop::houdini {

std::optional<std::filesystem::path> launcher_cli_path() {
  std::filesystem::path cli(base::endpoints::sidefx_launcher_cli());
  // Anything at the path counts whose metadata can be read.
  std::error_code ec;
  const auto status = std::filesystem::status(cli, ec);
  if (ec || !std::filesystem::exists(status))
    return std::nullopt;
  return cli;
}

} // namespace desktop::houdini
