#include "desktop/auth/user_library.hpp"

#include "base/log/log.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/api/web_url.hpp"

namespace desktop::auth {

std::expected<FullUserProfile, AppError> user_get_profile(const api::ApiClient& api) {
  auto profile = api::api_get<FullUserProfile>(api, "/v1/user/profile");
  if (!profile)
    return profile;
  // The page shows the picture and opens the portfolio: only web addresses go on.
  profile->avatar_url = api::web_url_or_none(std::move(profile->avatar_url));
  profile->portfolio_url = api::web_url_or_none(std::move(profile->portfolio_url));
  base::log::debug("brackenfold_desktop_lib::commands::auth", "[profile] fetched (avatar: {})",
                   profile->avatar_url ? "yes" : "no");
  return profile;
}

std::expected<std::vector<UserLibraryItem>, AppError> user_get_library(const api::ApiClient& api) {
  auto library = api::api_get<UserLibraryResponse>(api, "/v1/user/library");
  if (!library)
    return std::unexpected(std::move(library.error()));
  for (UserLibraryItem& item : library->licenses)
    item.thumbnail_url = api::web_url_or_none(std::move(item.thumbnail_url));
  return std::move(library->licenses);
}

} // namespace desktop::auth
