// What the dev and local package links share: the two tables have the same four text columns
// and the same operations, told apart only by their table name and their messages.
#pragma once

#include <fmt/core.h>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/time/rfc3339.hpp"
#include "desktop/db/error.hpp"
#include "desktop/db/sqlite/sqlite.hpp"

namespace desktop::db {

struct PackageLinkTable {
  std::string_view table;   // "dev_packages"
  std::string_view add;     // "Failed to add dev package"
  std::string_view prepare; // "Failed to query dev packages"
  std::string_view query;   // "Failed to read dev packages"
  std::string_view row;     // "Failed to deserialize dev package row"
  std::string_view remove;  // "Failed to remove dev package"
};

// Inserts or replaces the link of `name` on `target_id`, stamped now; the record returned is
// built from the arguments, not read back.
template <class Link>
std::expected<Link, AppError>
insert_package_link(sqlite::Connection& db, const PackageLinkTable& links, std::string_view name,
                    std::string_view target_id, std::string_view path) {
  std::string created_at = base::time::now_rfc3339();
  auto done = db.execute(fmt::format("INSERT OR REPLACE INTO {} (name, target_id, path, "
                                     "created_at) VALUES (?1, ?2, ?3, ?4)",
                                     links.table),
                         name, target_id, path, created_at);
  if (!done)
    return std::unexpected(db_error("{}: {}", links.add, done.error().message));
  return Link{std::string(name), std::string(target_id), std::string(path), created_at};
}

// Reads the four text columns of every row; the first row that cannot be read fails the list.
template <class Link>
std::expected<std::vector<Link>, AppError>
collect_package_link_rows(sqlite::Statement& stmt, const PackageLinkTable& links) {
  std::vector<Link> rows;
  for (;;) {
    auto row = stmt.step();
    if (!row)
      return std::unexpected(db_error("{}: {}", links.query, row.error().message));
    if (!*row)
      return rows;
    Link link;
    for (int i = 0; i < 4; ++i) {
      auto text = stmt.text(i);
      if (!text)
        return std::unexpected(db_error("{}: {}", links.row, text.error().message));
      (i == 0   ? link.name
       : i == 1 ? link.target_id
       : i == 2 ? link.path
                : link.created_at) = std::move(*text);
    }
    rows.push_back(std::move(link));
  }
}

// "SELECT name, target_id, path, created_at FROM <table>" followed by `tail`, bound to `args`.
template <class Link, typename... Args>
std::expected<std::vector<Link>, AppError>
query_package_links(sqlite::Connection& db, const PackageLinkTable& links, std::string_view tail,
                    const Args&... args) {
  auto stmt = db.prepare(
      fmt::format("SELECT name, target_id, path, created_at FROM {} {}", links.table, tail));
  if (!stmt)
    return std::unexpected(db_error("{}: {}", links.prepare, stmt.error().message));
  if (auto bound = stmt->bind_all(args...); !bound)
    return std::unexpected(db_error("{}: {}", links.query, bound.error().message));
  return collect_package_link_rows<Link>(*stmt, links);
}

// Removing a link that does not exist succeeds.
inline std::expected<void, AppError> delete_package_link(sqlite::Connection& db,
                                                         const PackageLinkTable& links,
                                                         std::string_view name,
                                                         std::string_view target_id) {
  auto done =
      db.execute(fmt::format("DELETE FROM {} WHERE name = ?1 AND target_id = ?2", links.table),
                 name, target_id);
  if (!done)
    return std::unexpected(db_error("{}: {}", links.remove, done.error().message));
  return {};
}

} // namespace desktop::db
