// The stored token as the guard asks for it on every request: the settings store's, which it
// serves from memory once read and reads again after any write of this process to the settings
// (a regenerated token among them), so that a replaced token is refused from the next request on.
#pragma once

#include "desktop/remote_api/guard.hpp"

namespace desktop::remote_api {

// get_or_create_remote_api_token: a missing or empty token is created, and the database's
// failure reported, as it always is.
TokenSource stored_token_source();

} // namespace desktop::remote_api
