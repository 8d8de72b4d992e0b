#include "desktop/session/ipc/endpoint.hpp"

#include "desktop/environment/env.hpp"
#include "platform/host.hpp"

namespace desktop::session {

std::expected<std::string, AppError> session_ipc_endpoint() {
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(home.error());
  const auto name = std::string(platform::host().session_endpoint);
  if (!platform::host().session_endpoint_in_app_home)
    return name;
  return (*home / name).string();
}

} // namespace desktop::session
