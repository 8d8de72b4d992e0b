#include "desktop/shell/startup_steps.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/log/log.hpp"
#include "desktop/context/identity.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/environment/env.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"
#include "webview/app/app.hpp"

namespace desktop::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMainWindow = "main";

} // namespace

void log_start_banner() {
  base::log::info(kSetupTarget, "{} v{} starting (target={}, arch={})", context::kProductName,
                  context::kVersion, platform::host().platform_name, platform::host().architecture);
}

bool is_fresh_install() {
  auto path = db::db_path();
  if (!path)
    return true;
  std::error_code ec;
  (void)fs::status(*path, ec);
  return ec || !fs::exists(*path, ec);
}

void cleanup_legacy_library(const UnregisterMarketplace& unregister_marketplace) {
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kSetupTarget, "Legacy-library cleanup: could not open DB: {}",
                    db.error().message);
    return;
  }
  auto flag = db::meta_get(*db, kLibraryDirCleanedKey);
  if (!flag) {
    base::log::warn(kSetupTarget, "Legacy-library cleanup: could not read flag: {}",
                    flag.error().message);
    return;
  }
  if (*flag)
    return;
  auto home = environment::app_home_dir();
  if (!home) {
    base::log::warn(kSetupTarget, "Legacy-library cleanup: could not resolve dir: {}",
                    home.error().message);
    (void)db::meta_set(*db, kLibraryDirCleanedKey, "true");
    return;
  }

  const fs::path library = *home / kLegacyLibraryDirName;
  std::error_code ec;
  (void)fs::symlink_status(library, ec);
  if (!ec) {
    fs::remove_all(library, ec);
    if (ec) {
      base::log::warn(kSetupTarget, "Failed to remove legacy standalone-library dir {}: {}",
                      library.string(), platform::os_error_text(ec));
    } else {
      base::log::info(kSetupTarget, "Removed legacy standalone-library dir: {}", library.string());
    }
  }
  if (unregister_marketplace) {
    if (auto removed = unregister_marketplace(kLegacyMarketplaceName); !removed) {
      base::log::warn(kSetupTarget,
                      "Failed to unregister legacy 'brackenfold-library' Claude marketplace: {}",
                      removed.error().message);
    }
  }
  if (auto stored = db::meta_set(*db, kLibraryDirCleanedKey, "true"); !stored) {
    base::log::warn(kSetupTarget, "Failed to persist {} flag: {}", kLibraryDirCleanedKey,
                    stored.error().message);
  }
}

void clamp_main_window_to_min_size(const webview::AppHandle& app) {
  const auto& windows = app.context().config.windows;
  const auto config = std::ranges::find_if(
      windows, [](const webview::WindowConfig& w) { return w.label == kMainWindow; });
  if (config == windows.end())
    return;
  const double min_width = config->min_width.value_or(0);
  const double min_height = config->min_height.value_or(0);
  if (min_width <= 0 && min_height <= 0)
    return;
  webview::Window* window = app.window(kMainWindow);
  if (!window)
    return;
  const auto inner = window->inner_size();
  const auto scale = window->scale_factor();
  if (!inner || !scale || !(*scale > 0))
    return;
  const double width = inner->width / *scale;
  const double height = inner->height / *scale;
  if (width + 1.0 >= min_width && height + 1.0 >= min_height)
    return;
  const double new_width = std::max(width, min_width);
  const double new_height = std::max(height, min_height);
  if (auto resized = window->set_size({new_width, new_height}); !resized) {
    base::log::warn(kSetupTarget, "Failed to clamp main window to minimum size: {}",
                    resized.error().message());
    return;
  }
  base::log::info(kSetupTarget,
                  "Clamped main window {:.0f}x{:.0f} up to minimum {:.0f}x{:.0f} "
                  "(stale persisted size)",
                  width, height, new_width, new_height);
}

} // namespace desktop::shell
