// The front-end entry of a cloud command: the managed ApiClient taken from the command's
// context and handed to the command's body, which stays a plain function of the client so that
// other callers (the remote-control API) reach the same body.
#pragma once

#include <expected>
#include <utility>

#include "desktop/api/api_client.hpp"
#include "desktop/context/managed_state.hpp"

namespace desktop::context {

template <class Body>
auto with_api(const CommandContext& context, Body&& body)
    -> decltype(body(std::declval<const api::ApiClient&>())) {
  auto api = managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  return std::forward<Body>(body)(**api);
}

} // namespace desktop::context
