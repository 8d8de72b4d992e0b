// How sign-in and sign-out reach the tray, whose recent projects follow the signed-in account.
// The shell registers it as managed state once the tray exists; without it nothing is rebuilt.
#pragma once

#include <expected>
#include <functional>

#include "desktop/records/app_error.hpp"

namespace desktop::auth {

struct TrayRefresh {
  std::function<std::expected<void, AppError>()> rebuild;
};

} // namespace desktop::auth
