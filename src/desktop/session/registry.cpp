#include "desktop/session/registry.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "base/time/rfc3339.hpp"
#include "base/uuid/uuid.hpp"

namespace desktop::session {
namespace {

// Transparent lookups: ids arrive as string_views and are not copied to be found.
struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

using SessionMap = std::unordered_map<std::string, Session, IdHash, std::equal_to<>>;

// A record fresh from registration; identifiers and the clock are read before any lock.
Session new_record(std::optional<std::string> project_id, SessionSource source,
                   SessionCredentials& credentials) {
  credentials.session_id = base::new_uuid_v4();
  credentials.token = base::new_uuid_v4();
  credentials.launch_nonce = base::new_uuid_v4();
  Session record;
  record.session_id = credentials.session_id;
  record.launch_nonce = credentials.launch_nonce;
  record.token = credentials.token;
  record.project_id = std::move(project_id);
  record.source = source;
  record.state = SessionState::Starting;
  record.started_at = base::time::now_rfc3339();
  return record;
}

} // namespace

struct SessionRegistry::State {
  mutable std::shared_mutex mutex;
  SessionMap sessions;
};

SessionRegistry::SessionRegistry() : state_(std::make_shared<State>()) {}

SessionCredentials SessionRegistry::register_new_session(std::optional<std::string> project_id,
                                                         SessionSource source) const {
  SessionCredentials credentials;
  Session record = new_record(std::move(project_id), source, credentials);
  std::unique_lock lock(state_->mutex);
  state_->sessions.insert_or_assign(record.session_id, std::move(record));
  return credentials;
}

std::optional<Session> SessionRegistry::get_session(std::string_view session_id) const {
  std::shared_lock lock(state_->mutex);
  auto it = state_->sessions.find(session_id);
  if (it == state_->sessions.end())
    return std::nullopt;
  return it->second;
}

std::vector<Session> SessionRegistry::snapshot_sessions() const {
  std::shared_lock lock(state_->mutex);
  std::vector<Session> out;
  out.reserve(state_->sessions.size());
  for (const auto& [id, session] : state_->sessions)
    out.push_back(session);
  return out;
}

std::optional<Session> SessionRegistry::remove_session(std::string_view session_id) const {
  std::unique_lock lock(state_->mutex);
  auto it = state_->sessions.find(session_id);
  if (it == state_->sessions.end())
    return std::nullopt;
  Session removed = std::move(it->second);
  state_->sessions.erase(it);
  return removed;
}

void SessionRegistry::restore_sessions(std::vector<Session> records) const {
  std::unique_lock lock(state_->mutex);
  for (auto& record : records) {
    std::string id = record.session_id;
    state_->sessions.try_emplace(std::move(id), std::move(record));
  }
}

bool SessionRegistry::is_session_owned(std::string_view session_id) const {
  std::shared_lock lock(state_->mutex);
  auto it = state_->sessions.find(session_id);
  return it != state_->sessions.end() && it->second.owned;
}

bool SessionRegistry::check_session_token(std::string_view session_id,
                                          std::string_view token) const {
  if (token.empty())
    return false;
  std::shared_lock lock(state_->mutex);
  auto it = state_->sessions.find(session_id);
  return it != state_->sessions.end() && it->second.token == token;
}

bool SessionRegistry::update_session(std::string_view session_id,
                                     const std::function<void(Session&)>& change) const {
  std::unique_lock lock(state_->mutex);
  auto it = state_->sessions.find(session_id);
  if (it == state_->sessions.end())
    return false;
  change(it->second);
  return true;
}

namespace {

// Removes the adopted records other than `keep` with this pid; the first removed, if any.
std::optional<Session> take_adopted_with_pid(SessionMap& sessions, std::uint32_t pid,
                                             std::string_view keep) {
  std::vector<std::string> ids;
  for (const auto& [id, session] : sessions) {
    if (id != keep && session.source == SessionSource::Adopted && session.pid == pid)
      ids.push_back(id);
  }
  std::optional<Session> first;
  for (const auto& id : ids) {
    auto it = sessions.find(id);
    if (!first)
      first = std::move(it->second);
    sessions.erase(it);
  }
  return first;
}

} // namespace

std::optional<Session> SessionRegistry::take_sessions_with_pid(std::uint32_t pid,
                                                               std::string_view keep) const {
  std::unique_lock lock(state_->mutex);
  return take_adopted_with_pid(state_->sessions, pid, keep);
}

std::expected<SessionCredentials, TooManyAdopted>
SessionRegistry::adopt_session(const AdoptionCheckIn& check_in, std::size_t limit) const {
  SessionCredentials credentials;
  Session record = new_record(check_in.project_id, SessionSource::Adopted, credentials);
  const std::string now = base::time::now_rfc3339();
  record.pid = check_in.pid;
  record.port = check_in.port;
  record.hip_file = check_in.hip_file;
  record.state = SessionState::Running;
  record.last_heartbeat = now;

  std::unique_lock lock(state_->mutex);
  const auto adopted =
      std::count_if(state_->sessions.begin(), state_->sessions.end(), [](const auto& entry) {
        return entry.second.source == SessionSource::Adopted;
      });
  if (static_cast<std::size_t>(adopted) >= limit)
    return std::unexpected(TooManyAdopted{});
  if (check_in.pid) {
    if (auto replaced = take_adopted_with_pid(state_->sessions, *check_in.pid, "")) {
      if (!record.project_id)
        record.project_id = replaced->project_id;
      record.use_dev_overrides = replaced->use_dev_overrides;
      // The same Houdini dialling in again: it has been up since its first record said, and
      // runs the program that record named.
      record.started_at = replaced->started_at;
      record.exe_path = replaced->exe_path;
    }
  }
  state_->sessions.insert_or_assign(record.session_id, std::move(record));
  return credentials;
}

} // namespace desktop::session
