#include "desktop/db/project_push_marks.hpp"

#include "desktop/db/error.hpp"

namespace desktop::db {

std::expected<void, AppError> mark_project_pushed(Connection& db, std::string_view local_id,
                                                  std::string_view remote_id,
                                                  base::time::TimePoint pushed_at) {
  const auto fail = [](const sqlite::Error& error) {
    return std::unexpected(db_error("Failed to update sync status: {}", error.message));
  };
  // The check and the write in one transaction, so that no edit slips in between. The stamp
  // is compared as an instant: a row whose text was written in another notation still counts.
  auto tx = sqlite::Transaction::begin(db, sqlite::TransactionKind::Immediate);
  if (!tx)
    return fail(tx.error());
  auto select = db.prepare("SELECT updated_at FROM projects WHERE id = ?1");
  if (!select)
    return fail(select.error());
  if (auto bound = select->bind_all(local_id); !bound)
    return fail(bound.error());
  auto row = select->step();
  if (!row)
    return fail(row.error());
  if (!*row)
    return {};
  auto stamp = select->text(0);
  if (!stamp)
    return fail(stamp.error());
  const auto current = base::time::parse_rfc3339(*stamp);
  select = sqlite::Statement();
  const bool unchanged = current && *current == pushed_at;
  auto written = unchanged ? db.execute("UPDATE projects SET remote_id = ?2, sync_status = "
                                        "'synced' WHERE id = ?1",
                                        local_id, remote_id)
                           : db.execute("UPDATE projects SET remote_id = ?2 WHERE id = ?1",
                                        local_id, remote_id);
  if (!written)
    return fail(written.error());
  if (auto committed = tx->commit(); !committed)
    return fail(committed.error());
  return {};
}

} // namespace desktop::db
