// Reads of the `meta` table for values read over and over (the settings switches, read by every
// launch, preparation and remote command that asks for them) over one connection kept open,
// its statement prepared once. Opening the database for each read creates and deletes its
// write-ahead files each time, which costs far more than the read.
//
// Each read sees the current value: the statement holds no transaction between reads, so a
// write by any connection, of this process or another, shows at the next read. The connection
// follows the file: a read first checks that `projects.db` is still the file it holds, and
// opens the one that is there now when not (another home, or a file moved aside by recovery
// and made anew).
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/db/meta.hpp"
#include "desktop/db/mod.hpp"
#include "platform/fs/file_identity.hpp"

namespace desktop::db {

class KeptMetaReader {
public:
  // What a read gives when the kept connection can serve it: the value under the key, or
  // none when it is absent.
  using Value = std::optional<std::string>;

  KeptMetaReader() = default;
  ~KeptMetaReader();
  KeptMetaReader(const KeptMetaReader&) = delete;
  KeptMetaReader& operator=(const KeptMetaReader&) = delete;

  // The value under `key` in the database file at `file`, or nothing when that cannot be read
  // over a kept connection (no file there yet, or a failure to open or read it); the caller
  // then reads with a connection of its own, which reports the failure as it always does.
  std::optional<Value> get(const std::filesystem::path& file, std::string_view key);

private:
  bool keep(const std::filesystem::path& file, const platform::fs::FileIdentity& identity);
  // Closes the kept connection. SQLite neither folds nor deletes the log files of a file that
  // was moved or deleted since it was opened, so a new file at its path keeps its own.
  void drop();

  std::mutex mutex_;
  std::filesystem::path file_;
  platform::fs::FileIdentity identity_;
  std::optional<Connection> db_;
  // Declared after the connection, so that its statement is finalised first.
  std::optional<MetaReader> reader_;
};

} // namespace desktop::db
