#include "desktop/db/sqlite/sqlite.hpp"
#include "desktop/db/sqlite/unowned_text.hpp"

#include <fmt/core.h>
#include <sqlite3.h>

#include <limits>
#include <utility>

namespace desktop::db::sqlite {
namespace {

// The failure `rc` of a call on `db` (which may be null): SQLite's extended code when it agrees
// with `rc`, and its error text.
Error error_from(sqlite3* db, int rc) {
  int code = db ? sqlite3_extended_errcode(db) : rc;
  if ((code & 0xff) != (rc & 0xff))
    code = rc;
  const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return Error{Error::Kind::Sqlite, code, text ? text : sqlite3_errstr(rc)};
}

// A nullable column: NULL is none, anything else goes through the checked reader `read`.
template <class T>
Result<std::optional<T>> optional_column(const Statement& stmt, int index,
                                         Result<T> (Statement::*read)(int) const) {
  if (stmt.is_null(index))
    return std::optional<T>();
  auto value = (stmt.*read)(index);
  if (!value)
    return std::unexpected(value.error());
  return std::optional<T>(std::move(*value));
}

} // namespace

std::string_view storage_class_name(StorageClass type) {
  switch (type) {
  case StorageClass::Integer: return "Integer";
  case StorageClass::Real: return "Real";
  case StorageClass::Text: return "Text";
  case StorageClass::Blob: return "Blob";
  case StorageClass::Null: return "Null";
  }
  return "Null";
}

Error Error::no_rows() {
  return Error{Kind::NoRows, 0, "Query returned no rows"};
}

Error Error::conversion(int index, StorageClass from, std::string_view reason) {
  return Error{Kind::Conversion, 0,
               fmt::format("Conversion error from type {} at index: {}, {}",
                           storage_class_name(from), index, reason)};
}

Error Error::column_type(int index, std::string_view name, StorageClass found) {
  return Error{Kind::ColumnType, 0,
               fmt::format("Invalid column type {} at index: {}, name: {}",
                           storage_class_name(found), index, name)};
}

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_)
      sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_)
    sqlite3_finalize(stmt_);
}

Error Statement::last_error(int rc) const {
  return error_from(db_, rc);
}

Result<void> Statement::bind(int index, std::nullptr_t) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK)
    return std::unexpected(last_error(rc));
  return {};
}

Result<void> Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK)
    return std::unexpected(last_error(rc));
  return {};
}

Result<void> Statement::bind(int index, double value) {
  int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK)
    return std::unexpected(last_error(rc));
  return {};
}

Result<void> Statement::bind(int index, std::string_view value) {
  int rc =
      sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK)
    return std::unexpected(last_error(rc));
  return {};
}

Result<void> bind_unowned_text(Statement& stmt, int index, std::string_view text) {
  sqlite3_stmt* raw = stmt.raw();
  int rc = sqlite3_bind_text64(raw, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc != SQLITE_OK)
    return std::unexpected(error_from(sqlite3_db_handle(raw), rc));
  return {};
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW)
    return true;
  if (rc == SQLITE_DONE)
    return false;
  return std::unexpected(last_error(rc));
}

Result<void> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row)
      return std::unexpected(row.error());
    if (!*row)
      return {};
  }
}

Result<void> Statement::reset() {
  int rc = sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (rc != SQLITE_OK)
    return std::unexpected(last_error(rc));
  return {};
}

int Statement::column_count() const {
  return sqlite3_column_count(stmt_);
}

std::string Statement::column_name(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return name ? name : "";
}

StorageClass Statement::column_type(int index) const {
  switch (sqlite3_column_type(stmt_, index)) {
  case SQLITE_INTEGER: return StorageClass::Integer;
  case SQLITE_FLOAT: return StorageClass::Real;
  case SQLITE_TEXT: return StorageClass::Text;
  case SQLITE_BLOB: return StorageClass::Blob;
  default: return StorageClass::Null;
  }
}

std::int64_t Statement::raw_int64(int index) const {
  return sqlite3_column_int64(stmt_, index);
}

double Statement::raw_double(int index) const {
  return sqlite3_column_double(stmt_, index);
}

std::string Statement::raw_text(int index) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  int size = sqlite3_column_bytes(stmt_, index);
  return data ? std::string(data, static_cast<size_t>(size)) : std::string();
}

std::vector<std::uint8_t> Statement::raw_blob(int index) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
  int size = sqlite3_column_bytes(stmt_, index);
  if (!data)
    return {};
  return std::vector<std::uint8_t>(data, data + size);
}

Result<std::string> Statement::text(int index) const {
  auto type = column_type(index);
  if (type != StorageClass::Text && type != StorageClass::Blob)
    return std::unexpected(Error::column_type(index, column_name(index), type));
  return raw_text(index);
}

Result<std::optional<std::string>> Statement::optional_text(int index) const {
  return optional_column(*this, index, &Statement::text);
}

Result<std::int64_t> Statement::int64(int index) const {
  auto type = column_type(index);
  if (type != StorageClass::Integer)
    return std::unexpected(Error::column_type(index, column_name(index), type));
  return raw_int64(index);
}

Result<std::optional<std::int64_t>> Statement::optional_int64(int index) const {
  return optional_column(*this, index, &Statement::int64);
}

Result<std::int32_t> Statement::int32(int index) const {
  auto value = int64(index);
  if (!value)
    return std::unexpected(value.error());
  if (*value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max())
    return std::unexpected(
        Error{Error::Kind::Conversion, 0,
              fmt::format("Integer {} out of range at index {}", *value, index)});
  return static_cast<std::int32_t>(*value);
}

Result<std::optional<std::int32_t>> Statement::optional_int32(int index) const {
  return optional_column(*this, index, &Statement::int32);
}

// ---- Connection ----

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  close();
}

void Connection::close() {
  if (db_) {
    // Statements are owned by their callers and finalized before the connection goes.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

Error Connection::last_error(int rc) const {
  return error_from(db_, rc);
}

Result<Connection> Connection::open(const std::filesystem::path& file, const OpenOptions& options) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  if (options.create)
    flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(file.string().c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    Error error = error_from(db, rc);
    sqlite3_close_v2(db);
    return std::unexpected(std::move(error));
  }
  sqlite3_extended_result_codes(db, 1);
  Connection connection(db);
  if (options.busy_timeout_ms > 0) {
    auto set =
        connection.execute_batch(fmt::format("PRAGMA busy_timeout={};", options.busy_timeout_ms));
    if (!set)
      return std::unexpected(set.error());
  }
  return connection;
}

Result<void> Connection::execute_batch(std::string_view sql) {
  std::string script(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // The text sqlite3_exec hands back belongs to the statement that failed.
    Error error = error_from(db_, rc);
    if (message)
      error.message = message;
    sqlite3_free(message);
    return std::unexpected(std::move(error));
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::unexpected(last_error(rc));
  }
  return Statement(db_, stmt);
}

std::int64_t Connection::changes() const {
  return sqlite3_changes64(db_);
}

int Connection::last_error_code() const {
  return db_ != nullptr ? sqlite3_extended_errcode(db_) : SQLITE_OK;
}

bool Connection::in_transaction() const {
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

// ---- Transaction ----

Result<Transaction> Transaction::begin(Connection& connection, TransactionKind kind) {
  auto begun = connection.execute_batch(kind == TransactionKind::Immediate ? "BEGIN IMMEDIATE"
                                                                           : "BEGIN DEFERRED");
  if (!begun)
    return std::unexpected(begun.error());
  return Transaction(&connection);
}

Transaction::~Transaction() {
  if (connection_ && connection_->in_transaction())
    (void)connection_->execute_batch("ROLLBACK");
}

Result<void> Transaction::commit() {
  auto done = connection_->execute_batch("COMMIT");
  if (!done)
    return done;
  connection_ = nullptr;
  return {};
}

} // namespace desktop::db::sqlite
