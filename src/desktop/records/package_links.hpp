// Package links of a project: a dev package's working folder that replaces the published
// package on dev launches, and an unpublished local package folder loaded on every launch.
#pragma once

#include "base/codec/descriptor.hpp"
#include <string>

namespace desktop {

struct DevPackage {
  std::string name;
  std::string target_id;
  std::string path;
  std::string created_at;

  bool operator==(const DevPackage&) const = default;
};

struct LocalPackage {
  std::string name;
  std::string target_id;
  std::string path;
  std::string created_at;

  bool operator==(const LocalPackage&) const = default;
};

const base::codec::RecordDesc& describe(base::codec::Tag<DevPackage>);
const base::codec::RecordDesc& describe(base::codec::Tag<LocalPackage>);

} // namespace desktop
