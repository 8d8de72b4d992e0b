#include "desktop/remote_api/stored_token.hpp"

#include <mutex>
#include <optional>

#include "desktop/commands/settings/settings.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/mod.hpp"

namespace desktop::remote_api {
namespace {

class KeptConnectionToken {
public:
  std::expected<std::string, AppError> read() {
    std::lock_guard lock(mutex_);
    if (db_) {
      auto stored = db::meta_get(*db_, commands::kRemoteApiTokenKey);
      if (stored && *stored && !(*stored)->empty())
        return std::move(**stored);
      if (!stored)
        db_.reset();
    }
    auto token = commands::get_or_create_remote_api_token();
    if (token && !db_) {
      if (auto opened = db::open_db())
        db_.emplace(std::move(*opened));
    }
    return token;
  }

private:
  std::mutex mutex_;
  std::optional<db::Connection> db_;
};

} // namespace

TokenSource stored_token_source() {
  auto source = std::make_shared<KeptConnectionToken>();
  return [source] { return source->read(); };
}

} // namespace desktop::remote_api
