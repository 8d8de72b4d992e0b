// The managed state a command handler takes from its context: the object the run sequence
// registered for its type, or an internal_error where no application runs or the object is
// missing, so that a handler fails instead of crashing.
#pragma once

#include <expected>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "webview/app/app.hpp"

namespace desktop::context {

template <class T> std::expected<T*, AppError> managed_state(const CommandContext& context) {
  T* state = context.app != nullptr ? context.app->try_state<T>() : nullptr;
  if (state == nullptr) {
    return std::unexpected(
        AppError{ErrorCode::InternalError,
                 "Managed state " + webview::type_name(typeid(T)) + " is not available",
                 std::nullopt, std::nullopt});
  }
  return state;
}

} // namespace desktop::context
