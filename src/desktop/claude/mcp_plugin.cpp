#include "desktop/claude/mcp_plugin.hpp"

#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/fs/atomic_write.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/claude/claude_detection.hpp"
#include "desktop/claude/claude_registry.hpp"
#include "desktop/claude/skills/plugin_skills.hpp"
#include "desktop/context/identity.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/settings/remote_api_token_file.hpp"
#include "desktop/settings/settings_store.hpp"
#include "platform/fs/file.hpp"
#include "platform/home.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"
#include "platform/process/self_process.hpp"

namespace desktop::claude {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::claude_mcp";
constexpr std::string_view kOwnerName = "Brackenfold";

std::string shown(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt, std::nullopt};
}

std::string pretty(const nlohmann::json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::expected<void, AppError> create_dir(const fs::path& dir, std::string_view what) {
  if (auto made = environment::create_app_dir_all(dir); !made)
    return std::unexpected(error(ErrorCode::FilesystemError,
                                 fmt::format("Failed to create {} {}: {}", what, shown(dir),
                                             platform::os_error_text(made.error()))));
  return {};
}

std::expected<void, AppError> write_in_place(const fs::path& file, const nlohmann::json& value,
                                             std::string_view shown_name) {
  if (const auto failed = write_json_in_place(file, value))
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              fmt::format("Failed to write {}: {}", shown_name, platform::os_error_text(failed))));
  return {};
}

std::error_code write_bytes(const fs::path& file, std::string_view bytes) {
  auto fd = platform::fs::open_write(file);
  if (!fd)
    return fd.error();
  if (auto written = platform::fs::write_all(fd->get(), bytes.data(), bytes.size()); !written)
    return written.error();
  if (auto closed = platform::fs::close(std::move(*fd)); !closed)
    return closed.error();
  return {};
}

std::optional<fs::path> sidecar_in(const std::optional<fs::path>& executable_dir) {
  fs::path dir;
  if (executable_dir) {
    dir = *executable_dir;
  } else {
    const fs::path& executable = platform::own_executable();
    if (executable.empty() || !executable.has_parent_path())
      return std::nullopt;
    dir = executable.parent_path();
  }
  const fs::path sidecar =
      dir / (std::string(kMcpSidecarName) + std::string(platform::host().executable_suffix));
  std::error_code ec;
  if (!fs::is_regular_file(sidecar, ec))
    return std::nullopt;
  return sidecar;
}

std::expected<void, AppError> install(const fs::path& sidecar) {
  if (auto token = settings::write_remote_api_token_file(); !token)
    return token;
  auto plugin_dir = claude_desktop_plugin_dir();
  if (!plugin_dir)
    return std::unexpected(std::move(plugin_dir.error()));
  auto token_path = settings::remote_api_token_path();
  if (!token_path)
    return std::unexpected(std::move(token_path.error()));

  if (auto made = create_dir(*plugin_dir / ".claude-plugin", "plugin dir"); !made)
    return made;
  const nlohmann::json plugin = {
      {"author", {{"name", kOwnerName}}},
      {"description", "Control the running Brackenfold Desktop app from Claude Code (projects, "
                      "packages, Houdini installs, sessions) via its local Remote Control API."},
      {"name", kDesktopMarketplaceName},
      {"version", context::kVersion},
  };
  if (auto written =
          write_in_place(*plugin_dir / ".claude-plugin" / "plugin.json", plugin, "plugin.json");
      !written)
    return written;

  const nlohmann::json mcp = {
      {"mcpServers",
       {{std::string(kDesktopMarketplaceName),
         {{"args", {"--token-file", shown(*token_path)}}, {"command", shown(sidecar)}}}}}};
  if (auto written = write_in_place(*plugin_dir / ".mcp.json", mcp, ".mcp.json"); !written)
    return written;

  for (const PluginSkill& skill : plugin_skills()) {
    for (const SkillFile& file : skill.files) {
      const fs::path target =
          *plugin_dir / "skills" / std::string(skill.name) / std::string(file.path);
      if (auto made = create_dir(target.parent_path(), "skill dir"); !made)
        return made;
      if (const auto failed = write_bytes(target, file.contents); failed)
        return std::unexpected(
            error(ErrorCode::FilesystemError, fmt::format("Failed to write {}: {}", shown(target),
                                                          platform::os_error_text(failed))));
    }
  }
  if (auto marketplace = write_desktop_marketplace(); !marketplace)
    return marketplace;
  auto root = claude_desktop_dir();
  if (!root)
    return std::unexpected(std::move(root.error()));
  if (auto registered = register_claude_marketplace(kDesktopMarketplaceName, *root); !registered)
    return registered;
  return set_claude_plugin_enabled(true);
}

void remove() {
  // Each step runs whatever the one before it did.
  (void)unregister_claude_marketplace(kDesktopMarketplaceName);
  (void)set_claude_plugin_enabled(false);
  std::error_code ec;
  if (auto root = claude_desktop_dir(); root && fs::exists(*root, ec))
    fs::remove_all(*root, ec);
  // The token file now serves the command-line client too: it stays while the API is on.
  if (!settings::read_bool_setting(settings::kRemoteApiEnabledKey,
                                   settings::kRemoteApiEnabledDefault)) {
    if (auto token = settings::remote_api_token_path(); token && fs::exists(*token, ec))
      fs::remove(*token, ec);
  }
  base::log::info(kTarget, "claude-mcp: removed the brackenfold-desktop Claude Code plugin");
}

} // namespace

std::expected<fs::path, AppError> claude_desktop_dir() {
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  return *home / "claude-desktop";
}

std::expected<fs::path, AppError> claude_desktop_plugin_dir() {
  auto root = claude_desktop_dir();
  if (!root)
    return root;
  return *root / std::string(kDesktopMarketplaceName);
}

std::expected<void, AppError> set_claude_plugin_enabled(bool enable) {
  const auto home = platform::home_dir();
  if (!home)
    return std::unexpected(error(ErrorCode::FilesystemError, "Could not resolve home directory"));
  const fs::path file = *home / ".claude" / "settings.json";
  std::error_code ec;
  if (!enable && !fs::exists(file, ec))
    return {};
  auto document = read_json_file(file);
  if (!document)
    return std::unexpected(std::move(document.error()));
  if (!document->is_object())
    return std::unexpected(
        error(ErrorCode::InternalError, "~/.claude/settings.json is not a JSON object"));
  const std::string key(kDesktopPluginKey);
  if (enable) {
    auto& plugins = (*document)["enabledPlugins"];
    if (plugins.is_null())
      plugins = nlohmann::json::object();
    if (!plugins.is_object())
      return std::unexpected(
          error(ErrorCode::InternalError, "enabledPlugins is not a JSON object"));
    if (const auto it = plugins.find(key); it != plugins.end() && *it == true)
      return {};
    plugins[key] = true;
  } else {
    const auto plugins = document->find("enabledPlugins");
    if (plugins == document->end() || !plugins->is_object() || !plugins->contains(key))
      return {};
    plugins->erase(key);
  }
  fs::create_directories(file.parent_path(), ec);
  if (ec)
    return std::unexpected(error(ErrorCode::FilesystemError,
                                 fmt::format("Failed to create {}: {}", shown(file.parent_path()),
                                             platform::os_error_text(ec))));
  if (auto written = base::fs::atomic_write(file, pretty(*document)); !written)
    return std::unexpected(
        error(ErrorCode::FilesystemError, fmt::format("Failed to write {}: {}", shown(file),
                                                      platform::os_error_text(written.error()))));
  return {};
}

std::expected<void, AppError> write_desktop_marketplace() {
  auto root = claude_desktop_dir();
  if (!root)
    return std::unexpected(std::move(root.error()));
  const fs::path meta = *root / ".claude-plugin";
  if (auto made = create_dir(meta, "marketplace dir"); !made)
    return made;
  const nlohmann::json marketplace = {
      {"name", kDesktopMarketplaceName},
      {"owner", {{"name", kOwnerName}}},
      {"plugins",
       {{{"description", "Control the running Brackenfold Desktop app from Claude Code."},
         {"name", kDesktopMarketplaceName},
         {"source", fmt::format("./{}", kDesktopMarketplaceName)}}}},
  };
  return write_in_place(meta / "marketplace.json", marketplace, "marketplace.json");
}

void sync_claude_mcp_plugin(const std::optional<fs::path>& executable_dir) {
  if (!get_claude_code_detected()) {
    base::log::debug(kTarget, "claude-mcp: Claude Code not detected; nothing to do");
    return;
  }
  if (!settings::read_bool_setting(settings::kClaudeMcpPluginKey,
                                   settings::kClaudeMcpPluginDefault)) {
    remove();
    return;
  }
  const auto sidecar = sidecar_in(executable_dir);
  if (!sidecar) {
    base::log::warn(kTarget,
                    "claude-mcp: bundled {} sidecar not found next to the executable; skipping "
                    "Claude Code plugin registration",
                    kMcpSidecarName);
    return;
  }
  if (auto installed = install(*sidecar); !installed) {
    base::log::warn(kTarget, "claude-mcp: reconcile ({}) failed: {}", "true",
                    installed.error().message);
    return;
  }
  base::log::info(kTarget,
                  "claude-mcp: registered & enabled the brackenfold-desktop Claude Code plugin");
}

} // namespace desktop::claude
