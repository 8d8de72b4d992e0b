#include "desktop/records/user.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<FullUserProfile>) {
  using R = FullUserProfile;
  static const RecordDesc desc =
      base::codec::record<R>("FullUserProfile",
                             {
                                 field<&R::id>("id"),
                                 field<&R::email>("email"),
                                 field<&R::username>("username"),
                                 field<&R::name>("name"),
                                 field<&R::avatar_url>("avatarUrl"),
                                 field<&R::bio>("bio"),
                                 field<&R::portfolio_url>("portfolioUrl"),
                                 field<&R::is_creator>("isCreator"),
                                 field<&R::creator_id>("creatorId"),
                                 field<&R::created_at>("createdAt"),
                                 field<&R::updated_at>("updatedAt"),
                             },
                             "brackenfold_desktop_lib::api::types::user");
  return desc;
}

const RecordDesc& describe(Tag<UserLibraryItem>) {
  using R = UserLibraryItem;
  static const RecordDesc desc =
      base::codec::record<R>("UserLibraryItem",
                             {
                                 field<&R::path>("path"),
                                 field<&R::package_title>("packageTitle"),
                                 field<&R::creator_name>("creatorName"),
                                 field<&R::license_type>("licenseType"),
                                 field<&R::purchased_at>("purchasedAt"),
                                 field<&R::is_creator_owned>("isCreatorOwned"),
                                 field<&R::thumbnail_url>("thumbnailUrl"),
                             },
                             "brackenfold_desktop_lib::api::types::user");
  return desc;
}

const RecordDesc& describe(Tag<OrgLibraryItem>) {
  using R = OrgLibraryItem;
  static const RecordDesc desc = base::codec::record<R>(
      "OrgLibraryItem",
      {
          field<&R::path>("path"),
          field<&R::package_title>("packageTitle"),
          field<&R::creator_name>("creatorName"),
          field<&R::license_type>("licenseType"),
          field<&R::purchased_at>("purchasedAt"),
          field<&R::is_creator_owned>("isCreatorOwned"),
          field<&R::thumbnail_url>("thumbnailUrl"),
          field<&R::assigned_from>("assignedFrom")
              .documented(" Why the member sees the item, as the service tags it"),
      },
      "brackenfold_desktop_lib::api::types::user");
  return desc;
}

const RecordDesc& describe(Tag<UserLibraryResponse>) {
  static const RecordDesc desc = base::codec::record<UserLibraryResponse>(
      "UserLibraryResponse", {field<&UserLibraryResponse::licenses>("licenses")},
      "brackenfold_desktop_lib::api::types::user");
  return desc;
}

const RecordDesc& describe(Tag<OrgLibraryResponse>) {
  static const RecordDesc desc = base::codec::record<OrgLibraryResponse>(
      "OrgLibraryResponse", {field<&OrgLibraryResponse::licenses>("licenses")},
      "brackenfold_desktop_lib::api::types::organizations");
  return desc;
}

} // namespace desktop
