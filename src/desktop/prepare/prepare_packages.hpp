// The package step of a preparation: the project folder written, the packages synced, and the
// packages' lifecycle hooks run once per change since the last preparation (disable and
// uninstall before the sync, while the files are there; install and enable after it).
#pragma once

#include "desktop/prepare/preparation_context.hpp"
#include "desktop/records/app_error.hpp"
#include <expected>

namespace desktop::prepare {

std::expected<void, AppError> prepare_packages(const PreparationContext& context);

} // namespace desktop::prepare
