// What the creator's cloud commands share: the debug forms their log lines show, the request
// path of a package's versions, and the reading of an answer whose content is dropped.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/api/api_client.hpp"
#include "desktop/api/http.hpp"
#include "desktop/creator/debug_form.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::creator {

// The error with its code, message, status and details, as one compact JSON object.
std::string debug_error(const AppError& error);

// /v1/creator/packages/{packagePath}/versions. A `creator/slug` path keeps its one "/"; any
// other text is percent-encoded as one segment, so that it cannot reach another route.
std::string versions_path(std::string_view package_path);

// The answer of a change that returns nothing the caller needs: a success with an empty body
// stands (the change took effect), any other body must be JSON.
std::expected<void, AppError> read_dropped_answer(const api::HttpAnswer& answer, api::Method method,
                                                  std::string_view path);

} // namespace desktop::creator
