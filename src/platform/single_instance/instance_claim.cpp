#include "platform/single_instance/instance_claim.hpp"

#include "platform/fs/file_lock.hpp"
#include "platform/os_error.hpp"
#include "platform/process/self_process.hpp"
#include "platform/xdg_dirs.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace platform::single_instance {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 3s;
constexpr auto kExchangeTimeout = 5s;

enum class HandOver {
  Confirmed,
  // The instance closed the connection without answering: it is on its way out, and this
  // start may take its place once the lock is free.
  Unanswered,
  Failed,
};

bool peer_went_away(std::error_code code) {
  return code == std::errc::broken_pipe || code == std::errc::connection_reset;
}

// Sends this start's command line and waits for the first instance to confirm it.
HandOver hand_over(const UniqueFd& connection) {
  const InstanceMessage message{own_arguments(), current_dir().string()};
  const auto deadline = std::chrono::steady_clock::now() + kExchangeTimeout;
  if (auto sent = ipc::send_all(connection.get(), encode_instance_message(message), deadline);
      !sent) {
    if (peer_went_away(sent.error()))
      return HandOver::Unanswered;
    std::fprintf(stderr, "could not hand over to the running instance: %s\n",
                 os_error_text(sent.error()).c_str());
    return HandOver::Failed;
  }
  ipc::finish_sending(connection.get());
  auto ack = ipc::receive_all(connection.get(), 16, deadline);
  if (ack && *ack == "1")
    return HandOver::Confirmed;
  if ((ack && ack->empty()) || (!ack && peer_went_away(ack.error())))
    return HandOver::Unanswered;
  std::fprintf(stderr, "the running instance did not confirm the hand-over\n");
  return HandOver::Failed;
}

} // namespace

std::string FolderUnusable::message() const {
  return "cannot prepare " + dir.string() + ": " + os_error_text(code);
}
std::string LockUnusable::message() const {
  return "cannot lock " + path.string() + ": " + os_error_text(code);
}
std::string TakeoverFailed::message() const {
  return "cannot take over the single-instance claim: " + os_error_text(code);
}
std::string InstanceError::message() const {
  return std::visit([](const auto& k) { return k.message(); }, kind);
}

std::expected<InstancePaths, InstanceError>
instance_paths(std::string_view identifier, const std::filesystem::path& fallback_dir) {
  std::filesystem::path dir;
  if (auto runtime = xdg::runtime_dir()) {
    dir = *runtime;
  } else {
    dir = fallback_dir;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!error)
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all, error);
    if (error)
      return std::unexpected(InstanceError{FolderUnusable{dir, error}});
  }
  const std::string stem = std::string(identifier) + "-si";
  return InstancePaths{dir / (stem + ".lock"), dir / (stem + ".sock")};
}

std::expected<Claim, InstanceError> claim_or_hand_over(const InstancePaths& paths) {
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    auto lock = fs::try_lock_exclusive(paths.lock);
    if (!lock)
      return std::unexpected(InstanceError{LockUnusable{paths.lock, lock.error()}});
    if (*lock) {
      Claim claim{std::move(**lock), paths, std::nullopt, {}};
      auto listener = ipc::LocalListener::listen(paths.socket);
      if (listener)
        claim.listener.emplace(std::move(*listener));
      else
        claim.listen_error = listener.error();
      return claim;
    }
    auto connection = ipc::connect_local(paths.socket);
    if (connection) {
      const HandOver outcome = hand_over(*connection);
      if (outcome != HandOver::Unanswered)
        exit_immediately(outcome == HandOver::Confirmed ? 0 : 1);
    }
    if (std::chrono::steady_clock::now() > give_up) {
      if (connection)
        std::fprintf(stderr, "the running instance did not confirm the hand-over\n");
      else
        std::fprintf(stderr, "another instance is running but cannot be reached: %s\n",
                     os_error_text(connection.error()).c_str());
      exit_immediately(1);
    }
    std::this_thread::sleep_for(20ms);
  }
}

ClaimHandles release_claim(Claim& claim) {
  ClaimHandles handles;
  handles.lock_fd = claim.lock.release();
  if (claim.listener)
    handles.listener_fd = claim.listener->release().release();
  claim.listener.reset();
  handles.paths = claim.paths;
  return handles;
}

std::expected<Claim, InstanceError> adopt_claim(const ClaimHandles& handles) {
  if (handles.lock_fd < 0)
    return std::unexpected(
        InstanceError{TakeoverFailed{std::make_error_code(std::errc::bad_file_descriptor)}});
  Claim claim{UniqueFd(handles.lock_fd), handles.paths, std::nullopt, {}};
  if (handles.listener_fd >= 0) {
    auto listener = ipc::LocalListener::adopt(UniqueFd(handles.listener_fd), handles.paths.socket);
    if (!listener)
      return std::unexpected(InstanceError{TakeoverFailed{listener.error()}});
    claim.listener.emplace(std::move(*listener));
  }
  return claim;
}

} // namespace platform::single_instance
