// A package folder on the local disk as the creator tools see it, and the result of packing one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"

namespace desktop::creator {

struct LocalPackageInfo {
  std::string name;
  std::string identifier;
  std::string version;
  std::optional<std::string> description;
  std::string path;
  bool has_manifest = false;
};

struct PackResult {
  std::string archive_path;
  std::string sha256;
  std::optional<std::string> signature;
  std::optional<std::string> key_id;
  std::string name;
  std::string version;
  std::uint64_t size_bytes = 0;
};

const base::codec::RecordDesc& describe(base::codec::Tag<LocalPackageInfo>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackResult>);

} // namespace desktop::creator
