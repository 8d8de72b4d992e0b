#include "desktop/session/persist.hpp"

#include <mutex>

#include "base/codec/json.hpp"
#include "base/fs/atomic_write.hpp"
#include "base/fs/read_text_file.hpp"
#include "base/log/log.hpp"
#include "desktop/environment/env.hpp"
#include "platform/os_error.hpp"

namespace desktop::session {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::session::persist";

std::mutex& snapshot_mutex() {
  static std::mutex mutex;
  return mutex;
}

} // namespace

std::optional<std::filesystem::path> sessions_json_path() {
  auto home = environment::app_home_dir();
  if (!home)
    return std::nullopt;
  return *home / "sessions.json";
}

std::string serialize_sessions(const std::vector<Session>& sessions) {
  std::string out;
  out.reserve(128);
  base::codec::PrettyWriter writer(out);
  base::codec::write_to(writer, sessions);
  return out;
}

void persist_sessions_snapshot(const SessionRegistry& registry) {
  auto path = sessions_json_path();
  if (!path) {
    base::log::warn(kTarget, "Session persist: no home dir; snapshot skipped");
    return;
  }
  std::lock_guard lock(snapshot_mutex());
  const std::string text = serialize_sessions(registry.snapshot_sessions());
  std::expected<void, std::error_code> written;
  if (auto created = environment::create_app_dir_all(path->parent_path()); !created) {
    written = std::unexpected(created.error());
  } else {
    written =
        base::fs::atomic_write(*path, text, {.create_parents = false, .flush_to_disk = false});
  }
  if (!written)
    base::log::warn(kTarget, "Session persist: write {} failed: {}", path->string(),
                    platform::os_error_text(written.error()));
}

std::vector<Session> load_sessions_snapshot() {
  auto path = sessions_json_path();
  if (!path)
    return {};
  auto text = base::fs::read_text_file(*path);
  if (!text) {
    if (!text.error().not_found)
      base::log::warn(kTarget, "Session persist: read {} failed: {}", path->string(),
                      text.error().error.message());
    return {};
  }
  auto sessions = base::codec::read_json<std::vector<Session>>(*text);
  if (!sessions) {
    base::log::warn(kTarget, "Session persist: {} is corrupt ({}); starting with no sessions",
                    path->string(), sessions.error().message());
    return {};
  }
  return std::move(*sessions);
}

} // namespace desktop::session
