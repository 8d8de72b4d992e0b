#include "desktop/commands/settings/recovery_notice.hpp"

#include "base/codec/json.hpp"
#include "desktop/db/meta.hpp"

namespace desktop::commands {

std::expected<std::optional<nlohmann::json>, AppError>
take_recovery_notice(const context::CommandContext&) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto stored = db::meta_get(*db, db::kPendingRecoveryNoticeKey);
  if (!stored)
    return std::unexpected(std::move(stored.error()));
  if (!*stored)
    return std::optional<nlohmann::json>{};
  auto notice = base::codec::read_json<nlohmann::json>(**stored);
  if (!notice) {
    return std::unexpected(
        AppError{ErrorCode::InternalError,
                 "Stored recovery notice is not valid JSON: " + notice.error().message()});
  }
  if (auto deleted = db::meta_delete(*db, db::kPendingRecoveryNoticeKey); !deleted)
    return std::unexpected(std::move(deleted.error()));
  return std::optional<nlohmann::json>(std::move(*notice));
}

} // namespace desktop::commands
