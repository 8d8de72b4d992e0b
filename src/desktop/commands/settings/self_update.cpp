#include "desktop/commands/settings/self_update.hpp"

#include "platform/fs/directory.hpp"
#include "webview/app/app.hpp"
#include "webview/plugins/updater/updater_plugin.hpp"

namespace desktop::commands {

bool can_replace_install(const std::filesystem::path& install_dir) {
  return platform::fs::is_writable_dir(install_dir) &&
         platform::fs::is_writable_dir(install_dir.parent_path());
}

std::expected<bool, AppError> update_self_supported(const context::CommandContext& context) {
  const auto* updater =
      context.app != nullptr ? context.app->plugin<webview::UpdaterPlugin>() : nullptr;
  if (updater == nullptr)
    return true;
  return can_replace_install(updater->install_dir());
}

} // namespace desktop::commands
