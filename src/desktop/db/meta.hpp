// The `meta` key/value table: settings, one-time flags and small bookkeeping records, all
// stored as text ("true"/"false" for booleans), and the account-switch check after sign-in.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"

namespace desktop::db {

inline constexpr std::string_view kLastUserIdKey = "last_user_id";
inline constexpr std::string_view kSchemaVersionKey = "schema_version";
inline constexpr std::string_view kPendingRecoveryNoticeKey = "pending_recovery_notice";

std::expected<std::optional<std::string>, AppError> meta_get(Connection& db, std::string_view key);

// meta_get for a caller that reads one table over and over (the remote API reads its token on
// every request): the statement is prepared once and reset after each read, so it holds no read
// transaction between reads and each read sees the latest value. The connection must outlive it.
class MetaReader {
public:
  static std::expected<MetaReader, sqlite::Error> prepare(Connection& db);
  std::expected<std::optional<std::string>, sqlite::Error> get(std::string_view key);

private:
  explicit MetaReader(sqlite::Statement select) : select_(std::move(select)) {}
  sqlite::Statement select_;
};
// How many writes of the table this process has made: what remembers values of the table (see
// kept_meta.hpp) trusts them only while the count stands. Each writer below counts once its
// statement is done; a writer that wraps them in a transaction counts again once it commits.
std::uint64_t meta_writes();
void count_meta_write();

std::expected<void, AppError> meta_set(Connection& db, std::string_view key,
                                       std::string_view value);
std::expected<void, AppError> meta_delete(Connection& db, std::string_view key);
// Keys whose value equals `value` exactly, in the table's scan order.
std::expected<std::vector<std::string>, AppError> meta_keys_with_value(Connection& db,
                                                                       std::string_view value);

// Stores `value` under `key` only when the key is absent and returns what the key holds
// afterwards, so that two first users of a "create if missing" setting agree on one value.
std::expected<std::string, AppError> meta_get_or_insert(Connection& db, std::string_view key,
                                                        std::string_view value);

// Stores `value` under `key` only while the key still holds `expected`, and returns what the
// key holds afterwards.
std::expected<std::string, AppError> meta_replace_if(Connection& db, std::string_view key,
                                                     std::string_view expected,
                                                     std::string_view value);

// Only the exact text "true" is true; an absent key gives `fallback`.
std::expected<bool, AppError> meta_get_bool(Connection& db, std::string_view key, bool fallback);

// After a sign-in: when another account signed in last, the team caches (shared projects and
// drafts) are emptied; then the signed-in account becomes the last one.
std::expected<void, AppError> handle_account_switch(Connection& db, std::string_view user_id);

} // namespace desktop::db
