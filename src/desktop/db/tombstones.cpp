#include "desktop/db/tombstones.hpp"

#include "desktop/db/meta.hpp"

namespace desktop::db {

namespace {
std::string key_for(std::string_view remote_id) {
  return std::string(kTombstonePrefix) + std::string(remote_id);
}
} // namespace

std::expected<void, AppError> record_remote_delete_tombstone(Connection& db,
                                                             std::string_view remote_id,
                                                             std::string_view user_id) {
  return meta_set(db, key_for(remote_id), user_id);
}

std::expected<void, AppError> clear_remote_delete_tombstone(Connection& db,
                                                            std::string_view remote_id) {
  return meta_delete(db, key_for(remote_id));
}

std::expected<std::vector<std::string>, AppError>
list_remote_delete_tombstones(Connection& db, std::string_view user_id) {
  auto keys = meta_keys_with_value(db, user_id);
  if (!keys)
    return std::unexpected(keys.error());
  std::vector<std::string> remote_ids;
  for (const auto& key : *keys)
    if (key.starts_with(kTombstonePrefix))
      remote_ids.push_back(key.substr(kTombstonePrefix.size()));
  return remote_ids;
}

} // namespace desktop::db
