#include "desktop/commands/project/claude_plugins/claude_registry.hpp"

#include <fmt/core.h>

#include <system_error>

#include "base/codec/json.hpp"
#include "base/fs/read_text_file.hpp"
#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/file.hpp"
#include "platform/home.hpp"
#include "platform/os_error.hpp"

namespace desktop::commands {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::claude_plugins";

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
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

std::expected<void, AppError> write_json_file(const fs::path& path, const nlohmann::json& value) {
  const std::string shown = base::text::path_to_utf8_lossy(path);
  const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  auto fd = platform::fs::open_write(path);
  std::error_code failure;
  if (!fd) {
    failure = fd.error();
  } else if (auto written = platform::fs::write_all(fd->get(), text.data(), text.size());
             !written) {
    failure = written.error();
  } else if (auto closed = platform::fs::close(std::move(*fd)); !closed) {
    failure = closed.error();
  }
  if (failure)
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              fmt::format("Failed to write {}: {}", shown, platform::os_error_text(failure))));
  return {};
}

std::expected<fs::path, AppError> known_marketplaces_path() {
  const auto home = platform::home_dir();
  if (!home)
    return std::unexpected(
        error(ErrorCode::FilesystemError, "Could not resolve home directory for Claude config"));
  return *home / ".claude" / "plugins" / "known_marketplaces.json";
}

std::expected<void, AppError> unregister_claude_marketplace(std::string_view name) {
  auto path = known_marketplaces_path();
  if (!path)
    return std::unexpected(std::move(path.error()));
  std::error_code ec;
  if (!fs::exists(*path, ec))
    return {};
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
  if (auto written = write_json_file(*path, *registry); !written)
    return written;
  base::log::info(kTarget, "Unregistered Claude marketplace '{}'", name);
  return {};
}

} // namespace desktop::commands
