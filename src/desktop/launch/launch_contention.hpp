// The second step of the launch contention check: which tracked sessions hold a package that
// the package store reported "in use by another process".
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::launch {

// A tracked session with the dev packages linked to its project (the first step's record).
struct SessionDevPackages {
  std::string session_id;
  std::string display_name;
  std::vector<std::string> package_names; // newest link first
  std::optional<std::uint32_t> pid;
  bool ended = false; // exited or crashed
};

struct ConflictingSession {
  std::string session_id;
  std::string display_name;
  std::optional<std::uint32_t> pid;

  friend bool operator==(const ConflictingSession&, const ConflictingSession&) = default;
};

// The text after the last '/' (the whole name without one).
std::string_view package_short_name(std::string_view package_name);

// The record as a conflict when it has not ended, one of its packages has `target` as short
// name, and its session was not reported yet (it is added to `reported`).
std::optional<ConflictingSession> next_conflicting_session(const SessionDevPackages& record,
                                                           std::string_view target,
                                                           std::set<std::string>& reported);

// Every session holding the in-use package, once each, in the records' order.
std::vector<ConflictingSession> conflicting_sessions(std::span<const SessionDevPackages> records,
                                                     std::string_view in_use_package);

} // namespace desktop::launch
