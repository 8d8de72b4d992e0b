#include "desktop/bindings/events.hpp"

#include "base/codec/type_describe.hpp"
#include "desktop/auth/credentials.hpp"
#include "desktop/bindings/shell_event_types.hpp"
#include "desktop/creator/dev_packages_changed_event.hpp"
#include "desktop/cropper/cropper_events.hpp"
#include "desktop/events/upload_progress.hpp"
#include "desktop/launch/dev_build_events.hpp"
#include "desktop/launch/packages_missing_event.hpp"
#include "desktop/packages/package_script_types.hpp"
#include "desktop/packages/scripts_types.hpp"
#include "desktop/projects/projects_changed_event.hpp"
#include "desktop/records/launch_types.hpp"
#include "desktop/records/sidefx_build.hpp"
#include "desktop/session/model.hpp"
#include "desktop/teams/sync/sync_types.hpp"

namespace desktop::bindings {

namespace {

template <class Payload> constexpr EventEntry entry() {
  return {events::EventName<Payload>::value, &base::codec::describe_type<Payload>};
}

constexpr EventEntry kEntries[] = {
    entry<SideFxProgressEvent>(),
    entry<LaunchProgressEvent>(),
    entry<PreparationProgressEvent>(),
    entry<packages::ScriptFinishedEvent>(),
    entry<packages::PackageScriptFinishedEvent>(),
    entry<teams::sync::SharedProjectUpdatedEvent>(),
    entry<teams::sync::PackageSyncProgressEvent>(),
    entry<AuthSuccessEvent>(),
    entry<auth::OAuthError>(),
    entry<SessionChangedEvent>(),
    entry<launch::DevBuildStart>(),
    entry<launch::DevBuildLine>(),
    entry<launch::DevBuildOutcome>(),
    entry<launch::DevBuildLaunchError>(),
    entry<launch::ProjectPackagesMissingEvent>(),
    entry<projects::ProjectsChangedEvent>(),
    entry<creator::DevPackagesChangedEvent>(),
    entry<ZelCacheReconciledEvent>(),
    entry<CheckForUpdatesEvent>(),
    entry<RestartRequestedEvent>(),
    entry<events::UploadProgressEvent>(),
    entry<cropper::CropperOpenEvent>(),
    entry<cropper::CropperResultEvent>(),
    entry<cropper::CropperErrorEvent>(),
};

} // namespace

std::span<const EventEntry> event_entries() {
  return kEntries;
}

} // namespace desktop::bindings
