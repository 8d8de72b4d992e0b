#include "desktop/session/session_actions.hpp"

#include <algorithm>

#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/db/project_target.hpp"
#include "desktop/session/persist.hpp"
#include "desktop/session/process_check.hpp"
#include "desktop/session/session_changes.hpp"
#include "platform/process/process.hpp"

namespace desktop::session {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sessions";

AppError validation(std::string message) {
  return AppError{ErrorCode::ValidationError, std::move(message), std::nullopt, std::nullopt};
}

// The project's name for the list; none when it cannot be found.
std::optional<std::string> project_name(std::optional<db::Connection>& db,
                                        const std::optional<std::string>& project_id) {
  if (!db || !project_id)
    return std::nullopt;
  auto target = db::project_target(*db, *project_id);
  if (!target)
    return std::nullopt;
  if (const auto* personal = target->personal())
    return personal->name;
  return target->team()->name;
}

// Ends the session's process when that id still runs the session's program; whether it did.
// A process id that another program has taken since is never signalled. The session is marked
// as asked to stop first, so that its wait thread, which may record the end at once, never
// takes it for a crash.
bool kill_session_process(const SessionRegistry& registry, const Session& session) {
  if (!session.pid || check_session_process(session) != ProcessMatch::Ours)
    return false;
  registry.update_session(session.session_id,
                          [](Session& record) { record.stop_requested = true; });
  return platform::kill_process(static_cast<int>(*session.pid)).has_value();
}

} // namespace

std::optional<std::string> normalize_custom_name(const std::optional<std::string>& name) {
  if (!name)
    return std::nullopt;
  const std::string_view trimmed = base::text::trim_whitespace(*name);
  if (trimmed.empty())
    return std::nullopt;
  std::size_t at = 0;
  for (std::size_t chars = 0; at < trimmed.size() && chars < kMaxCustomNameChars; ++chars) {
    auto decoded = base::text::decode_utf8_at(trimmed, at);
    at += decoded ? decoded->length : 1;
  }
  return std::string(trimmed.substr(0, at));
}

std::vector<SessionView> list_session_views(SessionRegistry& registry) {
  auto sessions = registry.snapshot_sessions();
  // Only the projects' names need the database: a list without them opens nothing.
  std::optional<db::Connection> db;
  const bool names_wanted = std::ranges::any_of(
      sessions, [](const Session& session) { return session.project_id.has_value(); });
  if (names_wanted) {
    if (auto opened = db::open_db())
      db.emplace(std::move(*opened));
  }
  std::vector<SessionView> views;
  views.reserve(sessions.size());
  for (auto& session : sessions) {
    auto name = project_name(db, session.project_id);
    if (!name)
      name = session.last_project_name;
    else if (name != session.last_project_name)
      registry.update_session(session.session_id,
                              [&name](Session& record) { record.last_project_name = name; });
    const bool bridge_access = !session.token.empty();
    views.push_back(SessionView{std::move(session), std::move(name), bridge_access});
  }
  return views;
}

std::expected<void, AppError> kill_session(const SessionContext& context,
                                           const std::string& session_id,
                                           std::chrono::milliseconds end_wait) {
  if (!context.registry)
    return std::unexpected(validation("Unknown session"));
  const SessionRegistry& registry = *context.registry;
  auto session = registry.get_session(session_id);
  if (!session)
    return std::unexpected(validation("Unknown session"));
  if (!session->pid) {
    registry.remove_session(session_id);
    return {};
  }
  if (!kill_session_process(registry, *session)) {
    base::log::info(kTarget, "Session {}: pid {} already gone", session_id, *session->pid);
    return {};
  }
  base::log::info(kTarget, "Session {}: kill signalled to pid {}", session_id, *session->pid);
  // A process this run spawned has its end recorded by its wait thread. Any other (adopted, or
  // followed again after a restart of the program) has no one watching it but the reaper's next
  // pass: its end is recorded here, as soon as it is seen, as the stop the user asked for.
  if (registry.is_session_owned(session_id) ||
      !platform::wait_for_process_end(static_cast<int>(*session->pid), end_wait))
    return {};
  const std::string now = base::time::now_rfc3339();
  registry.update_session(session_id,
                          [&now](Session& record) { record_unobserved_exit(record, now); });
  persist_sessions_snapshot(registry);
  context.announce();
  return {};
}

std::expected<void, AppError> focus_session(SessionRegistry& registry,
                                            const std::string& session_id,
                                            const FocusProcessWindow& focus) {
  auto session = registry.get_session(session_id);
  if (!session)
    return std::unexpected(validation("Unknown session"));
  if (!session->pid)
    return std::unexpected(validation("Session has no process to focus yet"));
  if (!focus(*session->pid))
    return std::unexpected(validation("No visible Houdini window found for this session yet"));
  return {};
}

std::expected<void, AppError> rename_session(SessionRegistry& registry,
                                             const std::string& session_id,
                                             const std::optional<std::string>& name) {
  auto custom = normalize_custom_name(name);
  const bool found =
      registry.update_session(session_id, [&](Session& session) { session.custom_name = custom; });
  if (!found)
    return std::unexpected(validation("Unknown session"));
  persist_sessions_snapshot(registry);
  return {};
}

std::expected<SessionRestart, AppError>
end_session_for_restart(SessionRegistry& registry, const std::string& session_id,
                        std::optional<bool> use_dev_overrides) {
  auto session = registry.get_session(session_id);
  if (!session)
    return std::unexpected(validation("Unknown session"));
  if (!session->project_id)
    return std::unexpected(validation("Session has no project to restart"));
  const bool dev = use_dev_overrides.value_or(session->use_dev_overrides);
  (void)kill_session_process(registry, *session);
  return SessionRestart{*session->project_id, dev, session->hip_file};
}

} // namespace desktop::session
