#include "desktop/context/application_context.hpp"

#include "base/log/panic.hpp"
#include "desktop/context/identity.hpp"
#include "desktop/context/permissions.hpp"
#include "desktop/context/plugin_settings.hpp"
#include "desktop/context/security.hpp"
#include "desktop/context/window_icon.hpp"
#include "desktop/context/windows.hpp"

namespace desktop::context {

webview::Context generate_context(const webview::EmbeddedAssetTable& assets) {
  webview::Context context;
  auto& config = context.config;
  config.product_name = std::string(kProductName);
  config.version = std::string(kVersion);
  config.identifier = std::string(kIdentifier);
  config.windows = window_definitions();
  config.security = security_config();
  config.build.frontend_dist = "../dist";
  config.build.dev_url = "http://localhost:3030/";
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  config.bundle.external_binaries = {"binaries/brackenfold-desktop-cli",
                                     "binaries/brackenfold-desktop-mcp"};
  config.plugins["deep-link"] = deep_link_settings();
  config.plugins["updater"] = updater_settings();

  context.assets = std::make_shared<webview::EmbeddedAssets>(assets);
  context.default_window_icon = default_window_icon();
  context.package_info = {std::string(kProductName), std::string(kVersion), kAuthors, kDescription,
                          kPackageName};

  auto manifests = module_manifests();
  auto resolved = resolved_allow_list(manifests);
  if (!resolved)
    base::panic("called `Result::unwrap()` on an `Err` value: " + resolved.error().message());
  context.authority =
      std::make_shared<webview::acl::CommandAuthority>(std::move(manifests), std::move(*resolved));
  return context;
}

} // namespace desktop::context
