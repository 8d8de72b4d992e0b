// Values that a cloud call puts into its request path (organization and team slugs, project and
// user ids): each goes in as exactly one segment, so that a "/" or "?" in a slug cannot steer
// the request elsewhere.
#pragma once

#include "desktop/records/app_error.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace desktop::api {

// `value` percent-encoded as one segment. An empty value and "." or ".." are refused with a
// validation_error naming `what` ("Organization slug", "Team slug", ...), before any request.
std::expected<std::string, AppError> path_segment(std::string_view value, std::string_view what);

} // namespace desktop::api
