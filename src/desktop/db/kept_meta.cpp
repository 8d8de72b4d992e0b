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
  // A path that names no file is left to the caller, whose connection creates it.
  auto identity = platform::fs::file_identity(file);
  if (!identity)
    return std::nullopt;
  // Taken before the read: a write that ends while the file is read leaves the count ahead of
  // it, so that what the read gave is not trusted beyond the next read.
  const std::uint64_t writes = meta_writes();
  {
    std::lock_guard lock(remembered_mutex_);
    if (same_path(remembered_.file, file) && remembered_.identity == *identity &&
        remembered_.writes == writes) {
      if (const auto it = remembered_.values.find(key); it != remembered_.values.end())
        return it->second;
    }
  }
  auto value = read_file(file, *identity, key);
  if (!value)
    return std::nullopt;
  std::lock_guard lock(remembered_mutex_);
  if (!same_path(remembered_.file, file) || remembered_.identity != *identity ||
      remembered_.writes != writes) {
    // Values of an older count stay only when this read is the older one.
    if (remembered_.writes > writes && same_path(remembered_.file, file) &&
        remembered_.identity == *identity)
      return value;
    remembered_ = Remembered{.file = file, .identity = *identity, .writes = writes, .values = {}};
  }
  remembered_.values.insert_or_assign(std::string(key), *value);
  return value;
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
