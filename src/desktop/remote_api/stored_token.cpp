#include "desktop/remote_api/stored_token.hpp"

#include <mutex>
#include <optional>

#include "desktop/commands/settings/settings.hpp"
#include "desktop/db/mod.hpp"

namespace desktop::remote_api {
namespace {

constexpr std::string_view kSelectToken = "SELECT value FROM meta WHERE key = ?1";

class KeptConnectionToken {
public:
  std::expected<std::string, AppError> read() {
    std::lock_guard lock(mutex_);
    if (select_) {
      auto stored = read_kept();
      if (stored && !stored->empty())
        return std::move(*stored);
      if (!stored) {
        select_.reset();
        db_.reset();
      }
    }
    auto token = commands::get_or_create_remote_api_token();
    if (token && !db_)
      keep_connection();
    return token;
  }

private:
  void keep_connection() {
    auto opened = db::open_db();
    if (!opened)
      return;
    auto select = opened->prepare(kSelectToken);
    if (!select)
      return;
    db_.emplace(std::move(*opened));
    select_.emplace(std::move(*select));
  }

  // The stored value, empty when there is none. The statement is prepared once; it is reset
  // at once after each read, so that it holds no read transaction between requests and the
  // next read sees the latest token.
  std::expected<std::string, db::sqlite::Error> read_kept() {
    auto read = [&]() -> std::expected<std::string, db::sqlite::Error> {
      if (auto bound = select_->bind(1, commands::kRemoteApiTokenKey); !bound)
        return std::unexpected(bound.error());
      auto row = select_->step();
      if (!row)
        return std::unexpected(row.error());
      if (!*row || select_->is_null(0))
        return std::string();
      return select_->text(0);
    };
    auto value = read();
    auto reset = select_->reset();
    if (value && !reset)
      return std::unexpected(reset.error());
    return value;
  }

  std::mutex mutex_;
  std::optional<db::Connection> db_;
  // Declared after the connection, so that it is finalised first.
  std::optional<db::sqlite::Statement> select_;
};

} // namespace

TokenSource stored_token_source() {
  auto source = std::make_shared<KeptConnectionToken>();
  return [source] { return source->read(); };
}

} // namespace desktop::remote_api
