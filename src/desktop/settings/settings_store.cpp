#include "desktop/settings/settings_store.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "base/uuid/uuid.hpp"
#include "desktop/db/kept_meta.hpp"
#include "desktop/db/meta.hpp"

namespace desktop::settings {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::settings";

// The text a switch is stored as.
std::string_view stored_text(bool value) {
  return value ? "true" : "false";
}

// The store's own reader for the values it serves over and over: what it read, remembered until
// this process writes the table or another changes the file, and one connection for what it must
// read. It closes as the process ends, so that, the last connection gone, SQLite folds its
// write-ahead log into the file and removes it as it does for a connection of one operation.
db::KeptMetaReader& kept_reader() {
  static db::KeptMetaReader reader;
  return reader;
}

// The value under `key` read over the kept connection, or nothing when it cannot serve the
// read and the caller's own connection must.
std::optional<db::KeptMetaReader::Value> kept_value(std::string_view key) {
  // The database's path follows HOME where it is set: each thread keeps the path it last put
  // together for it, which costs more to put together than the value's look-up.
  thread_local std::string home;
  thread_local std::filesystem::path file;
  const char* now = std::getenv("HOME");
  if (now == nullptr || *now == '\0') {
    auto path = db::db_path();
    if (!path)
      return std::nullopt;
    return kept_reader().get(*path, key);
  }
  if (file.empty() || home != now) {
    auto path = db::db_path();
    if (!path)
      return std::nullopt;
    home = now;
    file = std::move(*path);
  }
  return kept_reader().get(file, key);
}

} // namespace

bool read_bool_setting(std::string_view key, bool fallback) {
  if (auto kept = kept_value(key))
    return *kept ? **kept == "true" : fallback;
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kTarget, "Could not open DB to read setting '{}': {}", key, db.error().message);
    return fallback;
  }
  auto value = db::meta_get_bool(*db, key, fallback);
  if (!value) {
    base::log::warn(kTarget, "Could not read setting '{}', using default {}: {}", key,
                    stored_text(fallback), value.error().message);
    return fallback;
  }
  return *value;
}

std::expected<Unit, AppError> store_bool_setting(std::string_view key, bool enabled) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (auto stored = db::meta_set(*db, key, stored_text(enabled)); !stored)
    return std::unexpected(std::move(stored.error()));
  return Unit{};
}

std::vector<std::string> read_houdini_search_paths() {
  std::optional<std::string> stored;
  if (auto kept = kept_value(kHoudiniSearchPathsKey)) {
    stored = std::move(*kept);
  } else {
    auto db = db::open_db();
    if (!db)
      return {};
    auto read = db::meta_get(*db, kHoudiniSearchPathsKey);
    if (!read)
      return {};
    stored = std::move(*read);
  }
  if (!stored)
    return {};
  auto paths = base::codec::read_json<std::vector<std::string>>(*stored);
  if (!paths) {
    base::log::warn(kTarget, "Ignoring malformed {}: {}", kHoudiniSearchPathsKey,
                    paths.error().message());
    return {};
  }
  return std::move(*paths);
}

std::expected<std::vector<std::string>, AppError>
store_houdini_search_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> cleaned;
  for (const std::string& path : paths) {
    const std::string_view trimmed = base::text::trim_whitespace(path);
    if (trimmed.empty() || std::ranges::find(cleaned, trimmed) != cleaned.end())
      continue;
    cleaned.emplace_back(trimmed);
  }
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (auto stored = db::meta_set(*db, kHoudiniSearchPathsKey, base::codec::write_compact(cleaned));
      !stored)
    return std::unexpected(std::move(stored.error()));
  return cleaned;
}

void forget_remembered_settings() {
  kept_reader().forget();
}

std::string new_remote_api_token() {
  std::string token;
  token.reserve(64);
  for (int half = 0; half < 2; ++half) {
    for (char c : base::new_uuid_v4()) {
      if (c != '-')
        token.push_back(c);
    }
  }
  return token;
}

std::expected<std::string, AppError> get_or_create_remote_api_token() {
  // The remote API asks on every request: a token already known costs no database read.
  if (auto kept = kept_value(kRemoteApiTokenKey); kept && *kept && !(*kept)->empty())
    return std::move(**kept);
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto stored = db::meta_get(*db, kRemoteApiTokenKey);
  if (!stored)
    return std::unexpected(std::move(stored.error()));
  if (*stored && !(*stored)->empty())
    return std::move(**stored);

  // Written only where the key is still absent or empty, and read back, so that two first
  // callers at the same moment hand out the one token that was stored.
  const std::string token = new_remote_api_token();
  auto kept = *stored ? db::meta_replace_if(*db, kRemoteApiTokenKey, "", token)
                      : db::meta_get_or_insert(*db, kRemoteApiTokenKey, token);
  if (!kept)
    return std::unexpected(std::move(kept.error()));
  if (*kept == token)
    base::log::info(kTarget, "Generated initial remote API token");
  return std::move(*kept);
}

} // namespace desktop::settings
