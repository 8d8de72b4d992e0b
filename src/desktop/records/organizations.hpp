// The user's organizations, the creator's storage entries and the result of an upload to one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop {

struct Organization {
  std::string name;
  std::string slug;
  std::optional<std::string> description;
  std::optional<std::string> avatar_url;
  std::optional<std::int64_t> member_count;
  bool is_personal = false;
  std::optional<std::string> role;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};

// The body of GET /v1/organizations.
struct OrganizationsResponse {
  std::vector<Organization> organizations;
};

struct OrgListResult {
  std::vector<Organization> organizations;
  std::optional<Organization> personal_org;
};

struct Storage {
  std::string id;
  std::string type;
  std::string name;
  std::optional<std::string> endpoint_url;
  std::optional<std::string> bucket;
  std::optional<std::string> region;
  std::optional<std::string> path_prefix;
  std::optional<std::string> public_url_base;
  std::optional<std::string> provider_username;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};

// The body of GET /v1/storage (with or without the organization query).
struct StorageResponse {
  std::vector<Storage> storage;
};

// Its three optional keys are left out when absent.
struct UploadResult {
  std::string url;
  std::string bucket;
  std::string key;
  std::optional<std::string> sha256;
  std::optional<std::string> signature;
  std::optional<std::string> key_id;
};

const base::codec::RecordDesc& describe(base::codec::Tag<Organization>);
const base::codec::RecordDesc& describe(base::codec::Tag<OrganizationsResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<OrgListResult>);
const base::codec::RecordDesc& describe(base::codec::Tag<Storage>);
const base::codec::RecordDesc& describe(base::codec::Tag<StorageResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<UploadResult>);

// The organizations apart from every personal one, in the service's order, and a copy of the
// first personal one.
OrgListResult split_organizations(std::vector<Organization> organizations);

} // namespace desktop
