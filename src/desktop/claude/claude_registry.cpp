#include "desktop/claude/claude_registry.hpp"

#include <fmt/core.h>

#include <system_error>

#include "base/codec/json.hpp"
#include "base/fs/atomic_write.hpp"
#include "base/fs/read_text_file.hpp"
#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/environment/env.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/file_lock.hpp"
#include "platform/home.hpp"
#include "platform/os_error.hpp"

namespace desktop::claude {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::claude_plugins";

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

// "2026-01-02T03:04:05.678Z": UTC with milliseconds, always three digits.
std::string registration_time() {
  const auto now = std::chrono::floor<std::chrono::milliseconds>(base::time::clock().now());
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
  std::string text = base::time::format_rfc3339(seconds, base::time::UtcSuffix::Z);
  text.insert(text.size() - 1, fmt::format(".{:03}", (now - seconds).count()));
  return text;
}

// Preparations and the desktop plugin's sync edit the registry from several tasks, and a second
// copy of the application may too: each read-modify-write holds this lock, and the file is
// replaced whole so that Claude Code never reads half of it.
std::expected<platform::fs::FileLock, AppError> lock_registry() {
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  const fs::path lock = *home / ".claude-registry.lock";
  if (auto made = environment::create_app_dir_all(*home); !made)
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              fmt::format("Failed to create {}: {}", base::text::path_to_utf8_lossy(*home),
                          platform::os_error_text(made.error()))));
  auto held = platform::fs::FileLock::acquire(lock);
  if (!held)
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              fmt::format("Failed to lock {}: {}", base::text::path_to_utf8_lossy(lock),
                          platform::os_error_text(held.error()))));
  return std::move(*held);
}

std::expected<void, AppError> replace_registry(const fs::path& path, const nlohmann::json& value) {
  const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (auto written = base::fs::atomic_write(path, text); !written)
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              fmt::format("Failed to write {}: {}", base::text::path_to_utf8_lossy(path),
                          platform::os_error_text(written.error()))));
  return {};
}

} // namespace

std::expected<nlohmann::json, AppError> read_json_file(const fs::path& path) {
  const std::string shown = base::text::path_to_utf8_lossy(path);
  auto text = base::fs::read_text_file(path);
  if (!text) {
    if (text.error().not_found)
      return nlohmann::json::object();
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              fmt::format("Failed to read {}: {}", shown, text.error().error.message())));
  }
  if (base::text::trim_whitespace(*text).empty())
    return nlohmann::json::object();
  auto value = base::codec::read_json<nlohmann::json>(*text);
  if (!value)
    return std::unexpected(
        error(ErrorCode::InternalError,
              fmt::format("Failed to parse {}: {}", shown, value.error().message())));
  return std::move(*value);
}

std::error_code write_json_in_place(const fs::path& path, const nlohmann::json& value) {
  const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  auto fd = platform::fs::open_write(path);
  if (!fd)
    return fd.error();
  if (auto written = platform::fs::write_all(fd->get(), text.data(), text.size()); !written)
    return written.error();
  if (auto closed = platform::fs::close(std::move(*fd)); !closed)
    return closed.error();
  return {};
}

std::expected<void, AppError> write_json_file(const fs::path& path, const nlohmann::json& value) {
  if (const auto failure = write_json_in_place(path, value))
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              fmt::format("Failed to write {}: {}", base::text::path_to_utf8_lossy(path),
                          platform::os_error_text(failure))));
  return {};
}

std::expected<fs::path, AppError> known_marketplaces_path() {
  const auto home = platform::home_dir();
  if (!home)
    return std::unexpected(
        error(ErrorCode::FilesystemError, "Could not resolve home directory for Claude config"));
  return *home / ".claude" / "plugins" / "known_marketplaces.json";
}

std::expected<void, AppError> register_claude_marketplace(std::string_view name,
                                                          const fs::path& folder) {
  auto path = known_marketplaces_path();
  if (!path)
    return std::unexpected(std::move(path.error()));
  std::error_code ec;
  const fs::path canonical = fs::canonical(folder, ec);
  const std::string location = base::text::path_to_utf8_lossy(ec ? folder : canonical);
  fs::create_directories(path->parent_path(), ec);
  if (ec)
    return std::unexpected(error(ErrorCode::FilesystemError,
                                 fmt::format("Failed to create Claude plugins config dir {}: {}",
                                             base::text::path_to_utf8_lossy(path->parent_path()),
                                             platform::os_error_text(ec))));
  const std::string updated = registration_time();
  auto lock = lock_registry();
  if (!lock)
    return std::unexpected(std::move(lock.error()));
  auto registry = read_json_file(*path);
  if (!registry)
    return std::unexpected(std::move(registry.error()));
  if (!registry->is_object())
    return std::unexpected(
        error(ErrorCode::InternalError, "known_marketplaces.json is not a JSON object"));
  const nlohmann::json source = {{"path", location}, {"source", "directory"}};
  const std::string key(name);
  if (const auto found = registry->find(key); found != registry->end() && found->is_object()) {
    const auto& entry = *found;
    const auto same = [&](const char* member, auto&& test) {
      const auto m = entry.find(member);
      return m != entry.end() && test(*m);
    };
    if (same("source", [&](const nlohmann::json& v) { return v == source; }) &&
        same("installLocation",
             [&](const nlohmann::json& v) { return v.is_string() && v == location; }) &&
        same("lastUpdated", [](const nlohmann::json& v) { return v.is_string(); })) {
      base::log::debug(kTarget, "Marketplace '{}' already registered with Claude", name);
      return {};
    }
  }
  if (!registry->contains(key))
    (*registry)[key] = nlohmann::json::object();
  auto& entry = (*registry)[key];
  if (!entry.is_object())
    return std::unexpected(
        error(ErrorCode::InternalError,
              fmt::format("known_marketplaces.json entry '{}' is not an object", name)));
  entry["source"] = source;
  entry["installLocation"] = location;
  entry["lastUpdated"] = updated;
  if (auto written = replace_registry(*path, *registry); !written)
    return written;
  base::log::info(kTarget, "Registered Claude marketplace '{}' -> {}", name, location);
  return {};
}

std::expected<void, AppError> unregister_claude_marketplace(std::string_view name) {
  auto path = known_marketplaces_path();
  if (!path)
    return std::unexpected(std::move(path.error()));
  std::error_code ec;
  if (!fs::exists(*path, ec))
    return {};
  auto lock = lock_registry();
  if (!lock)
    return std::unexpected(std::move(lock.error()));
  auto registry = read_json_file(*path);
  if (!registry) {
    base::log::warn(kTarget, "Could not parse {} for unregister: {}",
                    base::text::path_to_utf8_lossy(*path), registry.error().message);
    return {};
  }
  if (!registry->is_object())
    return {};
  const auto entry = registry->find(std::string(name));
  if (entry == registry->end())
    return {};
  registry->erase(entry);
  if (auto written = replace_registry(*path, *registry); !written)
    return written;
  base::log::info(kTarget, "Unregistered Claude marketplace '{}'", name);
  return {};
}

} // namespace desktop::claude
