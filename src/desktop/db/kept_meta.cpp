#include "desktop/db/kept_meta.hpp"

namespace desktop::db {

KeptMetaReader::~KeptMetaReader() {
  drop();
}

std::optional<KeptMetaReader::Value> KeptMetaReader::get(const std::filesystem::path& file,
                                                         std::string_view key) {
  // A path that names no file is left to the caller, whose connection creates it.
  auto identity = platform::fs::file_identity(file);
  if (!identity)
    return std::nullopt;
  std::lock_guard lock(mutex_);
  if (!reader_ || file != file_ || *identity != identity_) {
    drop();
    if (!keep(file, *identity))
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
