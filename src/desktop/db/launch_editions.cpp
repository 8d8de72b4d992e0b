#include "desktop/db/launch_editions.hpp"

#include "base/codec/codec.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/db/error.hpp"

namespace desktop::db {

const base::codec::EnumDesc& describe(base::codec::Tag<HoudiniEdition>) {
  using E = HoudiniEdition;
  static const base::codec::EnumDesc desc =
      base::codec::enumeration<E>("HoudiniEdition",
                                  {
                                      {E::Auto, "auto"},
                                      {E::Core, "core"},
                                      {E::Fx, "fx"},
                                      {E::Indie, "indie"},
                                      {E::Apprentice, "apprentice"},
                                  },
                                  "brackenfold_desktop_lib::commands::houdini")
          .documented(
              " Which Houdini edition a project launches with on this machine; never synced."
              "\n \"auto\" forces none and takes the first executable that matches.");
  return desc;
}

std::string_view houdini_edition_name(HoudiniEdition edition) {
  switch (edition) {
  case HoudiniEdition::Auto: return "auto";
  case HoudiniEdition::Core: return "core";
  case HoudiniEdition::Fx: return "fx";
  case HoudiniEdition::Indie: return "indie";
  case HoudiniEdition::Apprentice: return "apprentice";
  }
  return "auto";
}

HoudiniEdition parse_houdini_edition(std::string_view text) {
  if (text == "core")
    return HoudiniEdition::Core;
  if (text == "fx")
    return HoudiniEdition::Fx;
  if (text == "indie")
    return HoudiniEdition::Indie;
  if (text == "apprentice")
    return HoudiniEdition::Apprentice;
  return HoudiniEdition::Auto;
}

std::expected<HoudiniEdition, AppError> load_launch_edition(Connection& db,
                                                            std::string_view target_id) {
  auto fail = [](const sqlite::Error& e) {
    return std::unexpected(db_error("Failed to read launch edition: {}", e.message));
  };
  auto row =
      db.query_first("SELECT edition FROM project_launch_editions WHERE target_id = ?1", target_id);
  if (!row)
    return fail(row.error());
  if (!*row)
    return HoudiniEdition::Auto;
  auto text = (*row)->text(0);
  if (!text)
    return fail(text.error());
  return parse_houdini_edition(*text);
}

std::expected<void, AppError> store_launch_edition(Connection& db, std::string_view target_id,
                                                   HoudiniEdition edition) {
  if (edition == HoudiniEdition::Auto)
    return delete_launch_edition(db, target_id);
  auto done = db.execute(
      "INSERT OR REPLACE INTO project_launch_editions (target_id, edition, updated_at) VALUES "
      "(?1, ?2, ?3)",
      target_id, houdini_edition_name(edition), base::time::now_rfc3339());
  if (!done)
    return std::unexpected(db_error("Failed to set launch edition: {}", done.error().message));
  return {};
}

std::expected<std::map<std::string, HoudiniEdition>, AppError>
list_launch_editions(Connection& db) {
  auto stmt = db.prepare("SELECT target_id, edition FROM project_launch_editions");
  if (!stmt)
    return std::unexpected(db_error("Failed to query launch editions: {}", stmt.error().message));
  std::map<std::string, HoudiniEdition> editions;
  for (;;) {
    auto row = stmt->step();
    if (!row)
      return std::unexpected(db_error("Failed to read launch editions: {}", row.error().message));
    if (!*row)
      return editions;
    auto target = stmt->text(0);
    auto edition = target ? stmt->text(1) : sqlite::Result<std::string>();
    if (!target || !edition)
      return std::unexpected(db_error("Failed to read launch edition row: {}",
                                      (!target ? target.error() : edition.error()).message));
    editions[*target] = parse_houdini_edition(*edition);
  }
}

std::expected<void, AppError> delete_launch_edition(Connection& db, std::string_view target_id) {
  auto done = db.execute("DELETE FROM project_launch_editions WHERE target_id = ?1", target_id);
  if (!done)
    return std::unexpected(db_error("Failed to delete launch edition: {}", done.error().message));
  return {};
}

} // namespace desktop::db
