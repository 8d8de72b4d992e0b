// The typed events of the application: each payload type has exactly one event name, fixed
// here at compile time, so that only a registered payload can be emitted at all; and the event
// registry (managed state) that every emission is checked against before it is sent.
#pragma once

#include <expected>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "base/codec/type_model.hpp"
#include "webview/events/emit_error.hpp"

namespace desktop {
struct SideFxProgressEvent;
struct LaunchProgressEvent;
struct PreparationProgressEvent;
struct AuthSuccessEvent;
struct SessionChangedEvent;
struct ZelCacheReconciledEvent;
struct CheckForUpdatesEvent;
struct RestartRequestedEvent;
} // namespace desktop

namespace desktop::launch {
struct DevBuildStart;
struct DevBuildLine;
struct DevBuildOutcome;
struct DevBuildLaunchError;
struct ProjectPackagesMissingEvent;
} // namespace desktop::launch

namespace desktop::projects {
struct ProjectsChangedEvent;
} // namespace desktop::projects

namespace desktop::creator {
struct DevPackagesChangedEvent;
} // namespace desktop::creator

namespace desktop::packages {
struct ScriptFinishedEvent;
struct PackageScriptFinishedEvent;
} // namespace desktop::packages

namespace desktop::teams::sync {
struct SharedProjectUpdatedEvent;
struct PackageSyncProgressEvent;
} // namespace desktop::teams::sync

namespace desktop::auth {
struct OAuthError;
} // namespace desktop::auth

namespace desktop::cropper {
struct CropperOpenEvent;
struct CropperResultEvent;
struct CropperErrorEvent;
} // namespace desktop::cropper

namespace webview {
class AppHandle;
}

namespace desktop::events {

struct UploadProgressEvent;

// The event name of a payload type: the type's name in kebab case, a word at every capital.
template <class Payload> struct EventName;

#define BF_EVENT(Type, text)                                                                       \
  template <> struct EventName<Type> { static constexpr std::string_view value = text; }
BF_EVENT(SideFxProgressEvent, "side-fx-progress-event");
BF_EVENT(LaunchProgressEvent, "launch-progress-event");
BF_EVENT(PreparationProgressEvent, "preparation-progress-event");
BF_EVENT(packages::ScriptFinishedEvent, "script-finished-event");
BF_EVENT(packages::PackageScriptFinishedEvent, "package-script-finished-event");
BF_EVENT(teams::sync::SharedProjectUpdatedEvent, "shared-project-updated-event");
BF_EVENT(teams::sync::PackageSyncProgressEvent, "package-sync-progress-event");
BF_EVENT(AuthSuccessEvent, "auth-success-event");
BF_EVENT(auth::OAuthError, "o-auth-error");
BF_EVENT(SessionChangedEvent, "session-changed-event");
BF_EVENT(launch::DevBuildStart, "dev-build-start");
BF_EVENT(launch::DevBuildLine, "dev-build-line");
BF_EVENT(launch::DevBuildOutcome, "dev-build-outcome");
BF_EVENT(launch::DevBuildLaunchError, "dev-build-launch-error");
BF_EVENT(launch::ProjectPackagesMissingEvent, "project-packages-missing-event");
BF_EVENT(projects::ProjectsChangedEvent, "projects-changed-event");
BF_EVENT(creator::DevPackagesChangedEvent, "dev-packages-changed-event");
BF_EVENT(ZelCacheReconciledEvent, "zel-cache-reconciled-event");
BF_EVENT(CheckForUpdatesEvent, "check-for-updates-event");
BF_EVENT(RestartRequestedEvent, "restart-requested-event");
BF_EVENT(UploadProgressEvent, "upload-progress-event");
BF_EVENT(cropper::CropperOpenEvent, "cropper-open-event");
BF_EVENT(cropper::CropperResultEvent, "cropper-result-event");
BF_EVENT(cropper::CropperErrorEvent, "cropper-error-event");
#undef BF_EVENT

template <class Payload>
concept RegisteredEvent = requires {
  EventName<Payload>::value;
};

// Managed state: the payload identities of the registered events, filled once when the setup
// hook mounts the events and only read afterwards, from any thread.
class EventRegistry {
public:
  EventRegistry();
  void enter(const std::set<base::codec::TypeId>& payloads);
  bool contains(const base::codec::TypeId& payload) const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

// The setup hook's first step: creates the registry when absent and enters the payloads.
void mount_event_registry(const webview::AppHandle& app,
                          const std::set<base::codec::TypeId>& payloads);

// The emission check: panics with "Event {} not found in registry!" when the payload was not
// registered, and when the registry was never mounted.
void check_event_registered(const webview::AppHandle& app, std::string_view event,
                            const base::codec::TypeId& payload);

// Why a typed emit could not send its event: the framework's emit error.
using EmitError = webview::EmitError;

// Sends already written JSON under an event name to every web view.
std::expected<void, EmitError> send_event(const webview::AppHandle& app, std::string_view event,
                                          std::string_view payload_json);

} // namespace desktop::events
