#include "desktop/records/organizations.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<Organization>) {
  using R = Organization;
  static const RecordDesc desc =
      base::codec::record<R>("Organization",
                             {
                                 field<&R::name>("name"),
                                 field<&R::slug>("slug"),
                                 field<&R::description>("description"),
                                 field<&R::avatar_url>("avatarUrl"),
                                 field<&R::member_count>("memberCount"),
                                 field<&R::is_personal>("isPersonal"),
                                 field<&R::role>("role"),
                                 field<&R::created_at>("createdAt"),
                                 field<&R::updated_at>("updatedAt"),
                             },
                             "brackenfold_desktop_lib::api::types::organizations");
  return desc;
}

const RecordDesc& describe(Tag<OrganizationsResponse>) {
  using R = OrganizationsResponse;
  static const RecordDesc desc =
      base::codec::record<R>("OrganizationsResponse", {field<&R::organizations>("organizations")},
                             "brackenfold_desktop_lib::api::types::organizations");
  return desc;
}

const RecordDesc& describe(Tag<OrgListResult>) {
  using R = OrgListResult;
  static const RecordDesc desc =
      base::codec::record<R>("OrgListResult",
                             {
                                 field<&R::organizations>("organizations"),
                                 field<&R::personal_org>("personalOrg"),
                             },
                             "brackenfold_desktop_lib::api::types::organizations")
          .documented(
              " Result returned to the frontend: non-personal orgs + the personal org (if any)");
  return desc;
}

const RecordDesc& describe(Tag<Storage>) {
  using R = Storage;
  static const RecordDesc desc =
      base::codec::record<R>("Storage",
                             {
                                 field<&R::id>("id"),
                                 field<&R::type>("type"),
                                 field<&R::name>("name"),
                                 field<&R::endpoint_url>("endpointUrl"),
                                 field<&R::bucket>("bucket"),
                                 field<&R::region>("region"),
                                 field<&R::path_prefix>("pathPrefix"),
                                 field<&R::public_url_base>("publicUrlBase"),
                                 field<&R::provider_username>("providerUsername"),
                                 field<&R::created_at>("createdAt"),
                                 field<&R::updated_at>("updatedAt"),
                             },
                             "brackenfold_desktop_lib::api::types::organizations")
          .documented(" A storage entry of the active creator: an S3-compatible bucket or a "
                      "SideFX\n package-hosting integration, told apart by `type`.");
  return desc;
}

const RecordDesc& describe(Tag<StorageResponse>) {
  using R = StorageResponse;
  static const RecordDesc desc =
      base::codec::record<R>("StorageResponse", {field<&R::storage>("storage")},
                             "brackenfold_desktop_lib::api::types::organizations");
  return desc;
}

OrgListResult split_organizations(std::vector<Organization> organizations) {
  OrgListResult result;
  for (auto& organization : organizations) {
    if (!organization.is_personal) {
      result.organizations.push_back(std::move(organization));
    } else if (!result.personal_org) {
      result.personal_org = std::move(organization);
    }
  }
  return result;
}

const RecordDesc& describe(Tag<UploadResult>) {
  using R = UploadResult;
  static const RecordDesc desc =
      base::codec::record<R>("UploadResult",
                             {
                                 field<&R::url>("url"),
                                 field<&R::bucket>("bucket"),
                                 field<&R::key>("key"),
                                 field<&R::sha256>("sha256").omit_when_none().documented(
                                     " Set when the upload changed the archive's bytes"),
                                 field<&R::signature>("signature")
                                     .omit_when_none()
                                     .documented(" Set when the changed archive was signed again"),
                                 field<&R::key_id>("keyId").omit_when_none().documented(
                                     " First 8 bytes of the verifying key, hex"),
                             },
                             "brackenfold_desktop_lib::api::types::organizations");
  return desc;
}

} // namespace desktop
