// One running instance per user: the first start holds an exclusive lock on a file and
// listens on a Unix socket beside it; a later start finds the lock taken, hands its command
// line to the first over the socket and ends. Both live in $XDG_RUNTIME_DIR, or in a private
// fallback folder where there is none.
#pragma once

#include "platform/ipc/local_socket.hpp"
#include "platform/single_instance/instance_message.hpp"
#include "platform/unique_fd.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace platform::single_instance {

// The folder of the lock and the socket cannot be made private.
struct FolderUnusable {
  std::filesystem::path dir;
  std::error_code code;
  std::string message() const;
};

// The lock file cannot be opened or locked.
struct LockUnusable {
  std::filesystem::path path;
  std::error_code code;
  std::string message() const;
};

// Handles given to take over hold no lock, or their socket is no longer usable.
struct TakeoverFailed {
  std::error_code code;
  std::string message() const;
};

struct InstanceError {
  std::variant<FolderUnusable, LockUnusable, TakeoverFailed> kind;
  std::string message() const;
};

struct InstancePaths {
  std::filesystem::path lock;
  std::filesystem::path socket;
};

// "{dir}/{identifier}-si.lock" and "{dir}/{identifier}-si.sock", the folder being the run-time
// folder or `fallback_dir` (made 0700).
std::expected<InstancePaths, InstanceError>
instance_paths(std::string_view identifier, const std::filesystem::path& fallback_dir);

// The first start's hold on the program.
struct Claim {
  UniqueFd lock;
  InstancePaths paths;
  // None when the socket could not be opened (`listen_error` says why); later starts then
  // cannot reach this one.
  std::optional<ipc::LocalListener> listener;
  std::error_code listen_error;
};

// Takes the lock and starts listening; or, when another start holds the lock, hands this
// start's command line to it and ends the process: exit code 0, or 1 when the running
// instance cannot be reached. A start that is still opening its socket, or already closing
// (its socket gone, or a connection it closes unanswered), is waited for a few seconds, and
// this start takes its place once the lock comes free.
std::expected<Claim, InstanceError> claim_or_hand_over(const InstancePaths& paths);

// The descriptors of a claim, for code loaded later into the same process to take over.
struct ClaimHandles {
  int lock_fd = -1;
  int listener_fd = -1;
  InstancePaths paths;
};
// Gives the descriptors up; the claim holds nothing afterwards.
ClaimHandles release_claim(Claim& claim);
std::expected<Claim, InstanceError> adopt_claim(const ClaimHandles& handles);

} // namespace platform::single_instance
