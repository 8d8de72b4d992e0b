#include "desktop/remote_api/stored_token.hpp"

#include <mutex>
#include <optional>

#include "desktop/db/meta.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/settings/settings_store.hpp"

namespace desktop::remote_api {
namespace {

class KeptConnectionToken {
public:
  std::expected<std::string, AppError> read() {
    std::lock_guard lock(mutex_);
    if (reader_) {
      auto stored = reader_->get(settings::kRemoteApiTokenKey);
      if (stored && *stored && !(*stored)->empty())
        return std::move(**stored);
      if (!stored) {
        reader_.reset();
        db_.reset();
      }
    }
    auto token = settings::get_or_create_remote_api_token();
    if (token && !db_)
      keep_connection();
    return token;
  }

private:
  void keep_connection() {
    auto opened = db::open_db();
    if (!opened)
      return;
    db_.emplace(std::move(*opened));
    auto reader = db::MetaReader::prepare(*db_);
    if (!reader) {
      db_.reset();
      return;
    }
    reader_.emplace(std::move(*reader));
  }

  std::mutex mutex_;
  std::optional<db::Connection> db_;
  // Declared after the connection, so that its statement is finalised first.
  std::optional<db::MetaReader> reader_;
};

} // namespace

TokenSource stored_token_source() {
  auto source = std::make_shared<KeptConnectionToken>();
  return [source] { return source->read(); };
}

} // namespace desktop::remote_api
