// Payloads of the events the application shell sends: the two tray items, the finished
// sign-in deep link and the start-up cache reconciliation.
#pragma once

#include <cstdint>

#include "base/codec/descriptor.hpp"
#include "base/codec/type_model.hpp"

namespace desktop {

// The tray's "Check for Updates": the front-end starts its update check. No payload (null).
struct CheckForUpdatesEvent {};

// The tray's "Restart": the front-end applies a staged update through its own restart routine
// (a bare process restart would discard it). No payload (null).
struct RestartRequestedEvent {};

// Sent once the package manager's cache is reconciled, when at least one team project was reset.
struct ZelCacheReconciledEvent {
  std::uint64_t team_projects_reset = 0;
};

// The sign-in deep-link callback completed; the front-end then fetches the profile. No payload.
struct AuthSuccessEvent {};

const base::codec::RecordDesc& describe(base::codec::Tag<CheckForUpdatesEvent>);
const base::codec::RecordDesc& describe(base::codec::Tag<RestartRequestedEvent>);
const base::codec::RecordDesc& describe(base::codec::Tag<ZelCacheReconciledEvent>);
const base::codec::RecordDesc& describe(base::codec::Tag<AuthSuccessEvent>);

base::codec::TypeExpr describe_check_for_updates_event_type(base::codec::TypeCollection& types);
base::codec::TypeExpr describe_restart_requested_event_type(base::codec::TypeCollection& types);
base::codec::TypeExpr describe_zel_cache_reconciled_event_type(base::codec::TypeCollection& types);
base::codec::TypeExpr describe_auth_success_event_type(base::codec::TypeCollection& types);

} // namespace desktop
