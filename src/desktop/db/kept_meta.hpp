// Reads of the `meta` table for values read over and over (the settings switches and the remote
// API's token, read by every launch, preparation and remote request that asks for them): a
// value once read is remembered, and a read that must go to the file goes over one connection
// kept open, its statement prepared once. Opening the database for each read creates and
// deletes its write-ahead files each time, and even a kept connection's read takes the file's
// locks: each costs far more than what a remote request does with the value.
//
// What is remembered holds while this process writes nothing to the table (meta.hpp counts its
// writes) and nothing else changes `projects.db`: any write, of any key and over any connection
// of this process, sends the next read of every key to the file again, and so does another home.
// Changes by other processes (a write, or a file made anew there, as recovery does when it moves
// a broken one aside) are seen by a watch on the file's folder, and do the same from the moment
// the watch sees them; a read that is served from memory then looks at no file at all. Where no
// watch can be set, each read looks at which file the path names instead, which sees a file
// made anew but not another process's write into the same file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/db/meta.hpp"
#include "desktop/db/mod.hpp"
#include "platform/fs/file_changes.hpp"
#include "platform/fs/file_identity.hpp"

namespace desktop::db {

class KeptMetaReader {
public:
  // What a read gives when the reader can serve it: the value under the key, or none when it
  // is absent.
  using Value = std::optional<std::string>;

  KeptMetaReader() = default;
  ~KeptMetaReader();
  KeptMetaReader(const KeptMetaReader&) = delete;
  KeptMetaReader& operator=(const KeptMetaReader&) = delete;

  // The value under `key` in the database file at `file`, or nothing when that cannot be read
  // over a kept connection (no file there yet, or a failure to open or read it); the caller
  // then reads with a connection of its own, which reports the failure as it always does.
  std::optional<Value> get(const std::filesystem::path& file, std::string_view key);

  // Lets go of every remembered value: the next read of each key goes to the file.
  void forget();

private:
  using Watch = std::shared_ptr<const platform::fs::FileChangeWatch>;

  // The file's values as last read, valid while the file, the write count and the watch's count
  // are unchanged.
  struct Remembered {
    std::filesystem::path file;
    platform::fs::FileIdentity identity;
    std::uint64_t writes = 0;
    // None where the folder could not be watched.
    Watch watch;
    std::uint64_t changes = 0;
    std::map<std::string, Value, std::less<>> values;
  };

  // The watch on the folder of `file`, set up on first use; none where none can be set there.
  Watch watch_for(const std::filesystem::path& file);
  std::optional<Value> read_file(const std::filesystem::path& file,
                                 const platform::fs::FileIdentity& identity, std::string_view key);
  bool keep(const std::filesystem::path& file, const platform::fs::FileIdentity& identity);
  // Closes the kept connection. SQLite neither folds nor deletes the log files of a file that
  // was moved or deleted since it was opened, so a new file at its path keeps its own.
  void drop();

  // Guards the remembered values; held only to look them up or change them.
  std::mutex remembered_mutex_;
  Remembered remembered_;
  // Guards the kept connection; a read that goes to the file holds it throughout.
  std::mutex file_mutex_;
  std::filesystem::path file_;
  platform::fs::FileIdentity identity_;
  std::optional<Connection> db_;
  // Declared after the connection, so that its statement is finalised first.
  std::optional<MetaReader> reader_;
  // Guards the watch; held only to look at it or replace it.
  std::mutex watch_mutex_;
  Watch watch_;
  // A folder where a watch could not be set: reads there look at the file instead of trying again.
  std::filesystem::path unwatched_;
};

} // namespace desktop::db
