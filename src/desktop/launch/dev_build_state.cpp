#include "desktop/launch/dev_build_state.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/events/events.hpp"
#include "webview/app/app.hpp"

namespace desktop::launch {
namespace {

constexpr std::string_view kProfilePrefix = "dev_build_profile:";

std::string profile_key(std::string_view project_id) {
  return std::string(kProfilePrefix) + std::string(project_id);
}

} // namespace

std::uint32_t DevBuildBuffer::next_seq() {
  std::lock_guard lock(mutex_);
  return ++seq_;
}

void DevBuildBuffer::begin(const DevBuildStart& start) {
  std::lock_guard lock(mutex_);
  start_ = start;
  lines_.clear();
  dropped_ = 0;
  outcome_.reset();
  launch_error_.reset();
}

void DevBuildBuffer::append(DevBuildLine line) {
  std::lock_guard lock(mutex_);
  if (lines_.size() == kMaxLines) {
    lines_.pop_front();
    ++dropped_;
  }
  lines_.push_back(std::move(line));
}

void DevBuildBuffer::set_outcome(const DevBuildOutcome& outcome) {
  std::lock_guard lock(mutex_);
  outcome_ = outcome;
}

void DevBuildBuffer::set_launch_error(const DevBuildLaunchError& error) {
  std::lock_guard lock(mutex_);
  launch_error_ = error;
}

DevBuildSnapshot DevBuildBuffer::snapshot() const {
  std::lock_guard lock(mutex_);
  return DevBuildSnapshot{
      start_, {lines_.begin(), lines_.end()}, outcome_, launch_error_, dropped_};
}

BuildLog::~BuildLog() {
  if (file != nullptr)
    std::fclose(file);
}

std::uint32_t DevBuildReporter::next_seq() const {
  return buffer != nullptr ? buffer->next_seq() : 0;
}

void DevBuildReporter::begin(std::uint64_t packages, const std::string& profile) const {
  DevBuildStart start{packages, profile, next_seq()};
  if (buffer != nullptr)
    buffer->begin(start);
  if (app != nullptr)
    events::emit_event(*app, start);
}

void DevBuildReporter::line(BuildLog& log, std::string_view stream, std::string text) const {
  if (log.file != nullptr) {
    const bool written = std::fwrite(text.data(), 1, text.size(), log.file) == text.size() &&
                         std::fputc('\n', log.file) != EOF;
    if (!written)
      base::log::warn(kDevBuildTarget, "dev-build: failed to write build log: {}",
                      std::error_code(errno, std::generic_category()).message());
  }
  DevBuildLine line{std::string(stream), std::move(text), next_seq()};
  if (buffer != nullptr)
    buffer->append(line);
  if (app != nullptr)
    events::emit_event(*app, std::move(line));
}

void DevBuildReporter::flush(BuildLog& log) const {
  if (log.file != nullptr && std::fflush(log.file) != 0)
    base::log::warn(kDevBuildTarget, "dev-build: failed to write build log: {}",
                    std::error_code(errno, std::generic_category()).message());
}

DevBuildOutcome DevBuildReporter::finish(BuildLog& log, std::uint64_t packages_built,
                                         std::optional<std::string> failed_package,
                                         bool success) const {
  if (log.file != nullptr) {
    std::fprintf(log.file, "=== build %s ===\n", success ? "succeeded" : "FAILED");
    std::fflush(log.file);
  }
  DevBuildOutcome outcome{true,
                          success,
                          packages_built,
                          std::move(failed_package),
                          base::text::path_to_utf8_lossy(log.path),
                          next_seq()};
  if (buffer != nullptr)
    buffer->set_outcome(outcome);
  if (app != nullptr)
    events::emit_event(*app, outcome);
  return outcome;
}

void DevBuildReporter::launch_error(std::string message) const {
  DevBuildLaunchError error{std::move(message), next_seq()};
  if (buffer != nullptr)
    buffer->set_launch_error(error);
  if (app != nullptr)
    events::emit_event(*app, std::move(error));
}

DevBuildReporter dev_build_reporter(const webview::AppHandle* app) {
  DevBuildReporter reporter;
  reporter.app = app;
  if (app != nullptr)
    reporter.buffer = app->try_state<DevBuildBuffer>();
  return reporter;
}

std::string get_dev_build_profile(std::string_view project_id) {
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kDevBuildTarget, "Could not open DB to read dev-build profile for '{}': {}",
                    project_id, db.error().message);
    return "release";
  }
  auto value = db::meta_get(*db, profile_key(project_id));
  if (!value) {
    base::log::warn(kDevBuildTarget, "Could not read dev-build profile for '{}', using release: {}",
                    project_id, value.error().message);
    return "release";
  }
  return *value == std::optional<std::string>("debug") ? "debug" : "release";
}

std::expected<void, AppError> store_dev_build_profile(const std::string& project_id,
                                                      const std::string& profile) {
  if (profile != "release" && profile != "debug")
    return std::unexpected(
        AppError{ErrorCode::ValidationError,
                 "unknown dev-build profile '" + profile + "' (expected 'release' or 'debug')"});
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (auto set = db::meta_set(*db, profile_key(project_id), profile); !set)
    return std::unexpected(std::move(set.error()));
  base::log::info(kDevBuildTarget, "Dev-build profile for '{}' set to {}", project_id, profile);
  return {};
}

std::expected<std::vector<std::string>, AppError> debug_build_project_ids() {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto keys = db::meta_keys_with_value(*db, "debug");
  if (!keys)
    return std::unexpected(std::move(keys.error()));
  std::vector<std::string> ids;
  for (const auto& key : *keys)
    if (key.starts_with(kProfilePrefix))
      ids.push_back(key.substr(kProfilePrefix.size()));
  return ids;
}

} // namespace desktop::launch
