// The signed-in user's profile and package libraries.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop {

struct FullUserProfile {
  std::string id;
  std::string email;
  std::optional<std::string> username;
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
  std::optional<std::string> bio;
  std::optional<std::string> portfolio_url;
  std::optional<bool> is_creator;
  std::optional<std::string> creator_id;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};

struct UserLibraryItem {
  std::string path;
  std::string package_title;
  std::optional<std::string> creator_name;
  std::optional<std::string> license_type;
  std::optional<std::string> purchased_at;
  std::optional<bool> is_creator_owned;
  std::optional<std::string> thumbnail_url;
};

struct OrgLibraryItem {
  std::string path;
  std::string package_title;
  std::optional<std::string> creator_name;
  std::optional<std::string> license_type;
  std::optional<std::string> purchased_at;
  std::optional<bool> is_creator_owned;
  std::optional<std::string> thumbnail_url;
  std::optional<std::string> assigned_from;
};

// The bodies of /v1/user/library and /v1/organizations/{slug}/library.
struct UserLibraryResponse {
  std::vector<UserLibraryItem> licenses;
};

struct OrgLibraryResponse {
  std::vector<OrgLibraryItem> licenses;
};

const base::codec::RecordDesc& describe(base::codec::Tag<FullUserProfile>);
const base::codec::RecordDesc& describe(base::codec::Tag<UserLibraryItem>);
const base::codec::RecordDesc& describe(base::codec::Tag<OrgLibraryItem>);
const base::codec::RecordDesc& describe(base::codec::Tag<UserLibraryResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<OrgLibraryResponse>);

} // namespace desktop
