#include "desktop/session/model.hpp"

#include "base/codec/codec.hpp"
#include "desktop/events/emit.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const base::codec::EnumDesc& describe(Tag<SessionState>) {
  using E = SessionState;
  static const base::codec::EnumDesc desc =
      base::codec::enumeration<E>(
          "SessionState",
          {
              {E::Starting, "starting", " Spawned; the bridge has not checked in yet."},
              {E::Running, "running", " The bridge checked in and its heartbeats are current."},
              {E::Unresponsive, "unresponsive",
               " The process is alive but the bridge missed its heartbeat window."},
              {E::BridgeUnavailable, "bridge_unavailable",
               " The process is up but the bridge never came up; informational only."},
              {E::Exited, "exited", " Clean quit (exit code 0)."},
              {E::Crashed, "crashed", " Abnormal exit (non-zero code, a signal, or not observed)."},
          },
          "brackenfold_desktop_lib::session::model")
          .documented(" The explicit lifecycle of a session; `activity` is not part of it.");
  return desc;
}

const base::codec::EnumDesc& describe(Tag<SessionSource>) {
  using E = SessionSource;
  static const base::codec::EnumDesc desc =
      base::codec::enumeration<E>(
          "SessionSource",
          {
              {E::Spawned, "spawned",
               " Spawned by this application, which holds the child handle."},
              {E::Adopted, "adopted", " Started elsewhere and connected through the session pipe."},
          },
          "brackenfold_desktop_lib::session::model")
          .documented(" How the session entered the registry.");
  return desc;
}

const RecordDesc& describe(Tag<ExitInfo>) {
  using R = ExitInfo;
  static const RecordDesc desc =
      base::codec::record<R>(
          "ExitInfo",
          {
              field<&R::code>("code").documented(
                  " Exit code when known; null when the exit could not be observed"),
              field<&R::kind>("kind").documented(
                  " \"clean\", \"crash\", \"killed\" (stopped by the user) or \"unknown\""),
              field<&R::at>("at").documented(" ISO 8601 UTC"),
          },
          "brackenfold_desktop_lib::session::model")
          .documented(" Captured when a session's process ends.");
  return desc;
}

const RecordDesc& describe(Tag<Session>) {
  using R = Session;
  static const RecordDesc desc =
      base::codec::record<R>(
          "Session",
          {
              field<&R::session_id>("sessionId"),
              field<&R::launch_nonce>("launchNonce")
                  .documented(" Minted at spawn and echoed by the in-Houdini agent; no secret"),
              field<&R::pid>("pid"),
              field<&R::exe_path>("exePath").defaulted().omit_when_none().documented(
                  " Absolute path of the spawned executable"),
              field<&R::port>("port").documented(" The in-Houdini RPC port the bridge reported"),
              field<&R::state>("state"),
              field<&R::project_id>("projectId"),
              field<&R::hip_file>("hipFile"),
              field<&R::custom_name>("customName")
                  .defaulted()
                  .omit_when_none()
                  .documented(" A label set by the user or an agent; overrides the project name"),
              field<&R::activity>("activity")
                  .documented(" A label for users and agents, never lifecycle state"),
              field<&R::last_heartbeat>("lastHeartbeat").documented(" ISO 8601 UTC"),
              field<&R::source>("source"),
              field<&R::started_at>("startedAt").documented(" ISO 8601 UTC"),
              field<&R::exit>("exit"),
              field<&R::use_dev_overrides>("useDevOverrides")
                  .defaulted()
                  .documented(
                      " Launched with dev-package overrides linked; missing reads as false"),
              field<&R::token>("token").skipped().documented(
                  " The per-session capability secret; never serialised"),
              field<&R::owned>("owned").skipped().documented(
                  " The launcher holds the child handle; never serialised"),
          },
          "brackenfold_desktop_lib::session::model")
          .documented(" One tracked Houdini session.");
  return desc;
}

const RecordDesc& describe(Tag<SessionChangedEvent>) {
  static const RecordDesc desc =
      base::codec::unit_record<SessionChangedEvent>("SessionChangedEvent",
                                                    "brackenfold_desktop_lib::session::model")
          .documented(" Fired whenever the session registry changes; the front-end lists the "
                      "sessions again.\n The payload is null.");
  return desc;
}

std::expected<void, events::EmitError> emit_session_changed(const webview::AppHandle& app) {
  return events::emit_typed_event(app, SessionChangedEvent{});
}

std::string_view session_state_log_name(SessionState state) {
  switch (state) {
  case SessionState::Starting: return "Starting";
  case SessionState::Running: return "Running";
  case SessionState::Unresponsive: return "Unresponsive";
  case SessionState::BridgeUnavailable: return "BridgeUnavailable";
  case SessionState::Exited: return "Exited";
  case SessionState::Crashed: return "Crashed";
  }
  return "Crashed";
}

} // namespace desktop
