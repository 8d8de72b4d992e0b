// The shared-project sync's result and the two events of the background sync.
#pragma once

#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "desktop/records/sync.hpp"

namespace desktop::teams::sync {

struct SharedProjectUpdatedEvent {
  std::vector<std::string> project_ids;
  std::string org_slug;
};

struct PackageSyncProgressEvent {
  std::string project_id;
  std::string status;
  std::string message;
};

struct SyncResult {
  std::vector<SharedProjectCache> projects;
  std::vector<std::string> updated_ids;
};

const base::codec::RecordDesc& describe(base::codec::Tag<SharedProjectUpdatedEvent>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageSyncProgressEvent>);
const base::codec::RecordDesc& describe(base::codec::Tag<SyncResult>);

} // namespace desktop::teams::sync
