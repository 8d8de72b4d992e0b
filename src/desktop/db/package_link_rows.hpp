// The row step the dev and local package listings share: four text columns per link.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "desktop/db/error.hpp"
#include "desktop/db/sqlite/sqlite.hpp"

namespace desktop::db {

struct PackageLinkMessages {
  std::string_view query; // "Failed to read dev packages"
  std::string_view row;   // "Failed to deserialize dev package row"
};

template <class Link>
std::expected<std::vector<Link>, AppError>
collect_package_link_rows(sqlite::Statement& stmt, const PackageLinkMessages& messages) {
  std::vector<Link> links;
  for (;;) {
    auto row = stmt.step();
    if (!row)
      return std::unexpected(db_error("{}: {}", messages.query, row.error().message));
    if (!*row)
      return links;
    Link link;
    for (int i = 0; i < 4; ++i) {
      auto text = stmt.text(i);
      if (!text)
        return std::unexpected(db_error("{}: {}", messages.row, text.error().message));
      (i == 0   ? link.name
       : i == 1 ? link.target_id
       : i == 2 ? link.path
                : link.created_at) = std::move(*text);
    }
    links.push_back(std::move(link));
  }
}

} // namespace desktop::db
