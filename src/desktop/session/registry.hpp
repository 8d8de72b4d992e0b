// The one store of every followed Houdini session while the application runs: records by
// session id under one reader-writer lock. It sends no events and writes no files; its
// callers announce and persist their changes. A cheap handle: copies share one registry, and
// a const handle changes the registry it shares like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/session/model.hpp"

namespace desktop::session {

// What a registration hands out: the session's id, its capability token and launch nonce.
struct SessionCredentials {
  std::string session_id;
  std::string token;
  std::string launch_nonce;
};

// What a Houdini started elsewhere reports when it adopts itself ("sessions.connect").
struct AdoptionCheckIn {
  std::optional<std::uint32_t> pid;
  std::optional<std::uint16_t> port;
  std::optional<std::string> project_id;
  std::optional<std::string> hip_file;
};

// An adoption refused because `limit` adopted sessions are registered already.
struct TooManyAdopted {};

class SessionRegistry {
public:
  SessionRegistry();

  // A new record in "starting" with fresh identifiers and `startedAt` now.
  SessionCredentials register_new_session(std::optional<std::string> project_id,
                                          SessionSource source) const;
  std::optional<Session> get_session(std::string_view session_id) const;
  // Copies of every record, in the map's order.
  std::vector<Session> snapshot_sessions() const;
  std::optional<Session> remove_session(std::string_view session_id) const;
  // Inserts the records whose ids are not registered yet; registered ones stay as they are.
  void restore_sessions(std::vector<Session> records) const;
  // False for an unknown id.
  bool is_session_owned(std::string_view session_id) const;
  // True when the id is registered and its token equals `token` byte for byte. An empty
  // token never matches: records restored from disk carry one and must stay unaddressable.
  bool check_session_token(std::string_view session_id, std::string_view token) const;
  // Applies `change` to the record in place under the write lock; false (nothing changed)
  // for an unknown id. `change` must be short and must not call back into the registry.
  bool update_session(std::string_view session_id,
                      const std::function<void(Session&)>& change) const;

  // Removes the adopted records other than `keep` whose process id is `pid` and returns the
  // first removed. Spawned records are never taken: a Houdini that connects with the pid of a
  // session this application started must not displace it.
  std::optional<Session> take_sessions_with_pid(std::uint32_t pid, std::string_view keep) const;

  // "sessions.connect" in one write access, so that concurrent adoptions cannot pass the
  // limit together: refused when `limit` or more adopted records exist; otherwise a new
  // adopted record checked in as running (`now` as its heartbeat), which replaces the adopted
  // records of the same pid and inherits the project and dev mode of the first replaced.
  std::expected<SessionCredentials, TooManyAdopted> adopt_session(const AdoptionCheckIn& check_in,
                                                                  std::size_t limit) const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

} // namespace desktop::session
