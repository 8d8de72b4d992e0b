#include "desktop/teams/sync/sync_types.hpp"

#include "base/codec/codec.hpp"

namespace desktop::teams::sync {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<SharedProjectUpdatedEvent>) {
  using R = SharedProjectUpdatedEvent;
  static const RecordDesc desc = base::codec::record<R>("SharedProjectUpdatedEvent",
                                                        {
                                                            field<&R::project_ids>("projectIds"),
                                                            field<&R::org_slug>("orgSlug"),
                                                        },
                                                        "brackenfold_desktop_lib::commands::sync");
  return desc;
}

const RecordDesc& describe(Tag<PackageSyncProgressEvent>) {
  using R = PackageSyncProgressEvent;
  static const RecordDesc desc = base::codec::record<R>(
      "PackageSyncProgressEvent",
      {
          field<&R::project_id>("projectId"),
          field<&R::status>("status").documented(
              " \"changed\": a background sync found the project's packages changed on the "
              "server; its next prepare or launch installs them"),
          field<&R::message>("message"),
      },
      "brackenfold_desktop_lib::commands::sync");
  return desc;
}

const RecordDesc& describe(Tag<SyncResult>) {
  using R = SyncResult;
  static const RecordDesc desc = base::codec::record<R>(
      "SyncResult",
      {
          field<&R::projects>("projects")
              .documented(" Every cached shared project after the sync, by name"),
          field<&R::updated_ids>("updatedIds")
              .documented(" Projects whose version changed or that were newly cached"),
      },
      "brackenfold_desktop_lib::commands::sync");
  return desc;
}

} // namespace desktop::teams::sync
