// A command's answer for an operation that returns nothing: null on success, its error as is.
#pragma once

#include <expected>
#include <utility>

#include "desktop/records/app_error.hpp"
#include "desktop/records/unit.hpp"

namespace desktop::context {

inline std::expected<Unit, AppError> to_unit(std::expected<void, AppError> done) {
  if (!done)
    return std::unexpected(std::move(done.error()));
  return Unit{};
}

} // namespace desktop::context
