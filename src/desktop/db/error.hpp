// Building the AppErrors of the database layer: "context: SQLite's text", code database_error.
#pragma once

#include <fmt/core.h>

#include <string>

#include "desktop/db/sqlite/sqlite.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::db {

inline AppError db_error(std::string message) {
  return AppError{ErrorCode::DatabaseError, std::move(message), std::nullopt};
}

template <typename... Args> AppError db_error(fmt::format_string<Args...> format, Args&&... args) {
  return db_error(fmt::format(format, std::forward<Args>(args)...));
}

} // namespace desktop::db
