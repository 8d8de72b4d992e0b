// A creator's packages and versions on the cloud service, and the requests that create a package
// and register a version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop::creator {

struct CreatorPackage {
  std::string path;
  std::string title;
  std::string status;
  std::optional<std::string> short_description;
  std::optional<std::string> rich_description;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::optional<std::string> thumbnail_url;
};

// One page of GET /v1/creator/packages.
struct CreatorPackagesResponse {
  std::vector<CreatorPackage> packages;
  std::optional<std::int64_t> total;
  std::optional<std::int64_t> page;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> total_pages;
};

struct CreatePackageRequest {
  std::string title;
  std::optional<std::string> short_description = {};
  std::optional<std::string> rich_description = {};
  std::optional<std::string> organization = {};
};

struct CreatorVersion {
  std::string id;
  std::string version_number;
  bool is_active = false;
  std::optional<std::string> changelog;
  std::optional<std::string> houdini_min_version;
  std::optional<std::string> houdini_max_version;
  std::string created_at;
};

struct CreatorVersionsResponse {
  std::vector<CreatorVersion> versions;
};

struct RegisterVersionRequest {
  std::string package_path;
  std::string version_number;
  std::string archive_url;
  std::string sha256;
  std::optional<std::string> signature = {};
  std::optional<std::string> key_id = {};
  std::optional<std::string> changelog = {};
  std::optional<std::string> houdini_min = {};
  std::optional<std::string> houdini_max = {};
};

const base::codec::RecordDesc& describe(base::codec::Tag<CreatorPackage>);
const base::codec::RecordDesc& describe(base::codec::Tag<CreatorPackagesResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<CreatePackageRequest>);
const base::codec::RecordDesc& describe(base::codec::Tag<CreatorVersion>);
const base::codec::RecordDesc& describe(base::codec::Tag<CreatorVersionsResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<RegisterVersionRequest>);

} // namespace desktop::creator
