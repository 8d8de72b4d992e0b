#include "desktop/db/kept_meta.hpp"

namespace desktop::db {

KeptMetaReader::~KeptMetaReader() {
  drop();
}

namespace {

// The same text: a path compared component by component costs more than the look-up.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a.native() == b.native();
}

} // namespace

std::optional<KeptMetaReader::Value> KeptMetaReader::get(const std::filesystem::path& file,
                                                         std::string_view key) {
  // Taken before the read: a write that ends while the file is read leaves the count ahead of
  // it, so that what the read gave is not trusted beyond the next read.
  const std::uint64_t writes = meta_writes();
  {
    // A watched folder whose count has not moved needs no look at the file. A watch that ended
    // says so before it moves its count a last time, which a read may have taken after it.
    std::lock_guard lock(remembered_mutex_);
    if (remembered_.watch && remembered_.watch->changes() == remembered_.changes &&
        remembered_.watch->watching() && remembered_.writes == writes &&
        same_path(remembered_.file, file)) {
      if (const auto it = remembered_.values.find(key); it != remembered_.values.end())
        return it->second;
    }
  }
  // A path that names no file is left to the caller, whose connection creates it.
  auto identity = platform::fs::file_identity(file);
  if (!identity)
    return std::nullopt;
  // Set up, and its count taken, before the read, as the write count is.
  Watch watch = watch_for(file);
  const std::uint64_t changes = watch ? watch->changes() : 0;
  const auto current = [&] {
    return same_path(remembered_.file, file) && remembered_.identity == *identity &&
           remembered_.watch == watch;
  };
  {
    std::lock_guard lock(remembered_mutex_);
    if (current() && remembered_.writes == writes && remembered_.changes == changes) {
      if (const auto it = remembered_.values.find(key); it != remembered_.values.end())
        return it->second;
    }
  }
  auto value = read_file(file, *identity, key);
  if (!value)
    return std::nullopt;
  std::lock_guard lock(remembered_mutex_);
  if (!current() || remembered_.writes != writes || remembered_.changes != changes) {
    // Values of a later count stay only when this read is the older one.
    if (current() && remembered_.writes >= writes && remembered_.changes >= changes)
      return value;
    remembered_ = Remembered{.file = file,
                             .identity = *identity,
                             .writes = writes,
                             .watch = std::move(watch),
                             .changes = changes,
                             .values = {}};
  }
  remembered_.values.insert_or_assign(std::string(key), *value);
  return value;
}

KeptMetaReader::Watch KeptMetaReader::watch_for(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  std::lock_guard lock(watch_mutex_);
  if (watch_ && watch_->watching() && same_path(watch_->folder(), folder))
    return watch_;
  if (same_path(unwatched_, folder))
    return nullptr;
  // SQLite writes a change into the log file first (write-ahead or rollback, by the file's
  // journal mode) and into the database itself when it folds the log in.
  const std::string name = file.filename().string();
  auto started =
      platform::fs::FileChangeWatch::start(folder, {name, name + "-wal", name + "-journal"});
  if (!started) {
    unwatched_ = folder;
    watch_.reset();
    return nullptr;
  }
  unwatched_.clear();
  watch_ = std::move(*started);
  return watch_;
}

void KeptMetaReader::forget() {
  std::lock_guard lock(remembered_mutex_);
  remembered_ = Remembered{};
}

std::optional<KeptMetaReader::Value>
KeptMetaReader::read_file(const std::filesystem::path& file,
                          const platform::fs::FileIdentity& identity, std::string_view key) {
  std::lock_guard lock(file_mutex_);
  if (!reader_ || file != file_ || identity != identity_) {
    drop();
    if (!keep(file, identity))
      return std::nullopt;
  }
  auto value = reader_->get(key);
  if (!value) {
    drop();
    return std::nullopt;
  }
  return std::move(*value);
}

bool KeptMetaReader::keep(const std::filesystem::path& file,
                          const platform::fs::FileIdentity& identity) {
  auto opened = open_db_at(file);
  if (!opened)
    return false;
  // The file may have been replaced between the look at it and the open: the connection is
  // kept only when it holds the file that was looked at.
  if (auto now = platform::fs::file_identity(file); !now || *now != identity)
    return false;
  auto reader = MetaReader::prepare(*opened);
  if (!reader)
    return false;
  db_.emplace(std::move(*opened));
  reader_.emplace(std::move(*reader));
  file_ = file;
  identity_ = identity;
  return true;
}

void KeptMetaReader::drop() {
  reader_.reset();
  db_.reset();
}

} // namespace desktop::db
