// What the remote handlers share: the command context of the application and the JSON form of a
// body's result.
#pragma once

#include <type_traits>

#include "base/codec/value.hpp"
#include "desktop/context/command_context.hpp"
#include "desktop/remote_api/handlers/handlers.hpp"

namespace desktop::remote_api {

inline context::CommandContext context_of(const webview::AppHandle& app) {
  return context::CommandContext{&app};
}

// The body's success as a JSON value (null for Unit), or its AppError unchanged.
template <class T> HandlerResult to_result(std::expected<T, AppError> result) {
  if (!result)
    return std::unexpected(std::move(result.error()));
  if constexpr (std::is_same_v<T, Unit>)
    return nlohmann::json(nullptr);
  else
    return base::codec::to_value(*result);
}

} // namespace desktop::remote_api

// Ends the handler with the error of a failed read; the value otherwise.
#define BF_TRY_ARG(name, expr)                                                                     \
  auto name##_read = (expr);                                                                       \
  if (!name##_read)                                                                                \
    return std::unexpected(std::move(name##_read.error()));                                        \
  auto name = std::move(*name##_read)
