#include "desktop/bindings/shell_event_types.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::RecordDesc;
using base::codec::Tag;
using base::codec::TypeCollection;
using base::codec::TypeExpr;

const RecordDesc& describe(Tag<CheckForUpdatesEvent>) {
  static const RecordDesc desc =
      base::codec::unit_record<CheckForUpdatesEvent>("CheckForUpdatesEvent",
                                                     "brackenfold_desktop_lib::tray")
          .documented(" Sent when the user chooses \"Check for Updates\" in the tray menu.");
  return desc;
}

const RecordDesc& describe(Tag<RestartRequestedEvent>) {
  static const RecordDesc desc =
      base::codec::unit_record<RestartRequestedEvent>("RestartRequestedEvent",
                                                      "brackenfold_desktop_lib::tray")
          .documented(
              " Sent when the user chooses \"Restart\" in the tray menu. The front-end restarts"
              "\n through its own routine so that a staged update is installed first.");
  return desc;
}

const RecordDesc& describe(Tag<ZelCacheReconciledEvent>) {
  static const RecordDesc desc = base::codec::record<ZelCacheReconciledEvent>(
      "ZelCacheReconciledEvent",
      {
          base::codec::field<&ZelCacheReconciledEvent::team_projects_reset>("teamProjectsReset")
              .as_size()
              .documented(" Number of team projects whose packages-synced flag was reset."),
      },
      "brackenfold_desktop_lib::setup");
  return desc;
}

const RecordDesc& describe(Tag<AuthSuccessEvent>) {
  static const RecordDesc desc =
      base::codec::unit_record<AuthSuccessEvent>("AuthSuccessEvent",
                                                 "brackenfold_desktop_lib::deep_link")
          .documented(" Sent when the sign-in deep-link callback completed.");
  return desc;
}

TypeExpr describe_check_for_updates_event_type(TypeCollection& types) {
  return base::codec::describe_type<CheckForUpdatesEvent>(types);
}
TypeExpr describe_restart_requested_event_type(TypeCollection& types) {
  return base::codec::describe_type<RestartRequestedEvent>(types);
}
TypeExpr describe_zel_cache_reconciled_event_type(TypeCollection& types) {
  return base::codec::describe_type<ZelCacheReconciledEvent>(types);
}
TypeExpr describe_auth_success_event_type(TypeCollection& types) {
  return base::codec::describe_type<AuthSuccessEvent>(types);
}

} // namespace desktop
