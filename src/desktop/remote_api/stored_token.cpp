#include "desktop/remote_api/stored_token.hpp"

#include "desktop/settings/settings_store.hpp"

namespace desktop::remote_api {

TokenSource stored_token_source() {
  return [] { return settings::get_or_create_remote_api_token(); };
}

} // namespace desktop::remote_api
