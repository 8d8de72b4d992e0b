// A thin layer over libsqlite3: connections and prepared statements whose every fallible call
// returns std::expected, keeping SQLite's result codes and error texts for the callers.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace desktop::db::sqlite {

// SQLite's primary result codes that callers tell apart.
inline constexpr int kOk = 0;
inline constexpr int kError = 1;
inline constexpr int kPerm = 3;
inline constexpr int kBusy = 5;
inline constexpr int kLocked = 6;
inline constexpr int kNoMem = 7;
inline constexpr int kReadOnly = 8;
inline constexpr int kIoErr = 10;
inline constexpr int kCorrupt = 11;
inline constexpr int kFull = 13;
inline constexpr int kCantOpen = 14;
inline constexpr int kProtocol = 15;
inline constexpr int kConstraint = 19;
inline constexpr int kNotADb = 26;

enum class StorageClass { Integer, Real, Text, Blob, Null };

// "Integer", "Real", "Text", "Blob", "Null".
std::string_view storage_class_name(StorageClass type);

struct Error {
  enum class Kind {
    Sqlite,     // SQLite refused; `code` holds its extended result code
    NoRows,     // a single-row query found nothing
    Conversion, // a stored value could not become the wanted type
    ColumnType, // a column held a storage class the reader cannot take
  };
  Kind kind = Kind::Sqlite;
  int code = 0; // extended result code for Kind::Sqlite, else 0
  std::string message;

  int primary_code() const { return code & 0xff; }
  const std::string& to_string() const { return message; }

  static Error no_rows();
  // A value of column `index` (storage class `from`) that failed to convert: `reason` says why.
  static Error conversion(int index, StorageClass from, std::string_view reason);
  static Error column_type(int index, std::string_view name, StorageClass found);
};

template <typename T> using Result = std::expected<T, Error>;

class Statement {
public:
  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1, as in the SQL ("?1").
  Result<void> bind(int index, std::nullptr_t);
  Result<void> bind(int index, std::int64_t value);
  Result<void> bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Result<void> bind(int index, bool value) { return bind(index, std::int64_t{value ? 1 : 0}); }
  Result<void> bind(int index, double value);
  Result<void> bind(int index, std::string_view value);
  Result<void> bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Result<void> bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  template <typename T> Result<void> bind(int index, const std::optional<T>& value) {
    if (!value)
      return bind(index, nullptr);
    return bind(index, *value);
  }

  // Binds the arguments to ?1, ?2, ... in order.
  template <typename... Args> Result<void> bind_all(const Args&... args) {
    int index = 0;
    Result<void> result;
    ((result = result ? bind(++index, args) : result), ...);
    return result;
  }

  // Advances to the next row: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Runs a statement that returns no rows to its end.
  Result<void> run();
  Result<void> reset();

  int column_count() const;
  std::string column_name(int index) const;
  StorageClass column_type(int index) const;
  bool is_null(int index) const { return column_type(index) == StorageClass::Null; }

  // Raw access: the value converted as SQLite converts it.
  std::int64_t raw_int64(int index) const;
  double raw_double(int index) const;
  std::string raw_text(int index) const;
  std::vector<std::uint8_t> raw_blob(int index) const;

  // Checked access, failing like a typed row reader: NULL is a type error for the required
  // forms; integers must be stored as INTEGER and fit the width asked for.
  Result<std::string> text(int index) const;
  Result<std::optional<std::string>> optional_text(int index) const;
  Result<std::int64_t> int64(int index) const;
  Result<std::optional<std::int64_t>> optional_int64(int index) const;
  Result<std::int32_t> int32(int index) const;
  Result<std::optional<std::int32_t>> optional_int32(int index) const;

  sqlite3_stmt* raw() const { return stmt_; }

private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Error last_error(int rc) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

struct OpenOptions {
  // Read-write, created when missing, URI names accepted, no per-connection mutex.
  bool create = true;
  int busy_timeout_ms = 0; // 0 leaves SQLite's default (no waiting)
};

class Connection {
public:
  Connection() = default;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  static Result<Connection> open(const std::filesystem::path& file,
                                 const OpenOptions& options = {});

  // Runs a script of one or more statements, none with parameters.
  Result<void> execute_batch(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  // Prepares, binds and runs one statement that returns no rows.
  template <typename... Args> Result<void> execute(std::string_view sql, const Args&... args) {
    auto stmt = prepare(sql);
    if (!stmt)
      return std::unexpected(stmt.error());
    if (auto bound = stmt->bind_all(args...); !bound)
      return bound;
    return stmt->run();
  }
  // Prepares, binds and steps one query: the statement standing on its first row, or none when
  // the query gives no row.
  template <typename... Args>
  Result<std::optional<Statement>> query_first(std::string_view sql, const Args&... args) {
    auto stmt = prepare(sql);
    if (!stmt)
      return std::unexpected(stmt.error());
    if (auto bound = stmt->bind_all(args...); !bound)
      return std::unexpected(bound.error());
    auto row = stmt->step();
    if (!row)
      return std::unexpected(row.error());
    if (!*row)
      return std::optional<Statement>();
    return std::optional<Statement>(std::move(*stmt));
  }

  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  // The extended result code of the connection's most recent failure: after a call that
  // returned an error, the code of that error (a failed statement keeps reporting it until it
  // runs again).
  int last_error_code() const;
  // Whether a transaction is open. SQLite ends one by itself after some failures (a full
  // disk, an I/O error), which a caller holding a Transaction can see here.
  bool in_transaction() const;
  void close();
  bool is_open() const { return db_ != nullptr; }
  sqlite3* raw() const { return db_; }

private:
  explicit Connection(sqlite3* db) : db_(db) {}
  Error last_error(int rc) const;

  sqlite3* db_ = nullptr;
};

// Deferred: the first write takes the write lock. Immediate: the write lock is taken at the
// start (waiting out the busy time-out), so rows read in the transaction cannot change under
// it, and a writer never fails later on a lock another writer took meanwhile.
enum class TransactionKind { Deferred, Immediate };

// Begins a transaction on construction and rolls it back when dropped without commit().
class Transaction {
public:
  static Result<Transaction> begin(Connection& connection,
                                   TransactionKind kind = TransactionKind::Deferred);
  Transaction(Transaction&& other) noexcept : connection_(other.connection_) {
    other.connection_ = nullptr;
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  Result<void> commit();

private:
  explicit Transaction(Connection* connection) : connection_(connection) {}
  Connection* connection_ = nullptr;
};

} // namespace desktop::db::sqlite
