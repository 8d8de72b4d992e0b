// The stored token as the guard reads it for every request: the current value of the database,
// read over one connection that the server keeps open for its life. Opening the database for
// each request would create and delete its write-ahead files each time, which cost far more
// than the request itself.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "desktop/remote_api/guard.hpp"

namespace desktop::remote_api {

// A token source over a kept connection. A missing or empty token, and any failure of the kept
// connection, go through get_or_create_remote_api_token, which creates the token or reports
// the database's error as it always does.
TokenSource stored_token_source();

} // namespace desktop::remote_api
