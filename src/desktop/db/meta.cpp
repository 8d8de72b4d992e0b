#include "desktop/db/meta.hpp"

#include <atomic>

#include "base/log/log.hpp"
#include "desktop/db/error.hpp"

namespace desktop::db {

namespace {

constexpr std::string_view kSelectValue = "SELECT value FROM meta WHERE key = ?1";

std::atomic<std::uint64_t> write_count = 0;

// Counts a write whatever its outcome: a failed one changed nothing, and counting it costs a
// reader one read.
struct CountedWrite {
  CountedWrite() = default;
  CountedWrite(const CountedWrite&) = delete;
  CountedWrite& operator=(const CountedWrite&) = delete;
  ~CountedWrite() { count_meta_write(); }
};

} // namespace

std::uint64_t meta_writes() {
  return write_count.load(std::memory_order_acquire);
}

void count_meta_write() {
  write_count.fetch_add(1, std::memory_order_acq_rel);
}

std::expected<std::optional<std::string>, AppError> meta_get(Connection& db, std::string_view key) {
  auto fail = [&](const sqlite::Error& e) {
    return std::unexpected(db_error("Failed to read meta key '{}': {}", key, e.message));
  };
  auto row = db.query_first(kSelectValue, key);
  if (!row)
    return fail(row.error());
  if (!*row)
    return std::optional<std::string>();
  auto value = (*row)->text(0);
  if (!value)
    return fail(value.error());
  return std::optional<std::string>(std::move(*value));
}

std::expected<MetaReader, sqlite::Error> MetaReader::prepare(Connection& db) {
  auto select = db.prepare(kSelectValue);
  if (!select)
    return std::unexpected(select.error());
  return MetaReader(std::move(*select));
}

std::expected<std::optional<std::string>, sqlite::Error> MetaReader::get(std::string_view key) {
  auto read = [&]() -> std::expected<std::optional<std::string>, sqlite::Error> {
    if (auto bound = select_.bind(1, key); !bound)
      return std::unexpected(bound.error());
    auto row = select_.step();
    if (!row)
      return std::unexpected(row.error());
    if (!*row || select_.is_null(0))
      return std::optional<std::string>();
    auto value = select_.text(0);
    if (!value)
      return std::unexpected(value.error());
    return std::optional<std::string>(std::move(*value));
  };
  auto value = read();
  auto reset = select_.reset();
  if (value && !reset)
    return std::unexpected(reset.error());
  return value;
}

std::expected<void, AppError> meta_set(Connection& db, std::string_view key,
                                       std::string_view value) {
  const CountedWrite counted;
  auto done = db.execute("INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)", key, value);
  if (!done)
    return std::unexpected(db_error("Failed to set meta key '{}': {}", key, done.error().message));
  return {};
}

std::expected<void, AppError> meta_delete(Connection& db, std::string_view key) {
  const CountedWrite counted;
  auto done = db.execute("DELETE FROM meta WHERE key = ?1", key);
  if (!done)
    return std::unexpected(
        db_error("Failed to delete meta key '{}': {}", key, done.error().message));
  return {};
}

std::expected<std::vector<std::string>, AppError> meta_keys_with_value(Connection& db,
                                                                       std::string_view value) {
  auto stmt = db.prepare("SELECT key FROM meta WHERE value = ?1");
  if (!stmt)
    return std::unexpected(db_error("Failed to prepare meta scan: {}", stmt.error().message));
  if (auto bound = stmt->bind(1, value); !bound)
    return std::unexpected(db_error("Failed to scan meta: {}", bound.error().message));
  std::vector<std::string> keys;
  for (;;) {
    auto row = stmt->step();
    if (!row)
      return std::unexpected(db_error("Failed to scan meta: {}", row.error().message));
    if (!*row)
      break;
    auto key = stmt->text(0);
    if (!key)
      return std::unexpected(db_error("meta scan row: {}", key.error().message));
    keys.push_back(std::move(*key));
  }
  return keys;
}

std::expected<std::string, AppError> meta_get_or_insert(Connection& db, std::string_view key,
                                                        std::string_view value) {
  const CountedWrite counted;
  auto done = db.execute("INSERT OR IGNORE INTO meta (key, value) VALUES (?1, ?2)", key, value);
  if (!done)
    return std::unexpected(db_error("Failed to set meta key '{}': {}", key, done.error().message));
  auto stored = meta_get(db, key);
  if (!stored)
    return std::unexpected(stored.error());
  // A concurrent delete between the two statements leaves nothing to read back.
  return stored->value_or(std::string(value));
}

std::expected<std::string, AppError> meta_replace_if(Connection& db, std::string_view key,
                                                     std::string_view expected,
                                                     std::string_view value) {
  const CountedWrite counted;
  auto done =
      db.execute("UPDATE meta SET value = ?3 WHERE key = ?1 AND value = ?2", key, expected, value);
  if (!done)
    return std::unexpected(db_error("Failed to set meta key '{}': {}", key, done.error().message));
  auto stored = meta_get(db, key);
  if (!stored)
    return std::unexpected(stored.error());
  return stored->value_or(std::string(value));
}

std::expected<bool, AppError> meta_get_bool(Connection& db, std::string_view key, bool fallback) {
  auto stored = meta_get(db, key);
  if (!stored)
    return std::unexpected(stored.error());
  if (!*stored)
    return fallback;
  return **stored == "true";
}

std::expected<void, AppError> handle_account_switch(Connection& db, std::string_view user_id) {
  auto previous = meta_get(db, kLastUserIdKey);
  if (!previous)
    return std::unexpected(previous.error());
  if (*previous && **previous != user_id) {
    auto cleared =
        db.execute_batch("DELETE FROM shared_project_cache;\nDELETE FROM team_project_drafts;");
    if (!cleared)
      return std::unexpected(
          db_error("Failed to clear caches on account switch: {}", cleared.error().message));
    base::log::info("brackenfold_desktop_lib::db",
                    "Account switch detected — cleared shared project cache and team drafts");
  }
  return meta_set(db, kLastUserIdKey, user_id);
}

} // namespace desktop::db
