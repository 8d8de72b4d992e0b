#include "desktop/context/application_context.hpp"

#include <boost/url/parse.hpp>

#include "base/log/panic.hpp"
#include "base/semver/version.hpp"
#include "desktop/context/identity.hpp"
#include "desktop/context/permissions.hpp"
#include "desktop/context/plugin_settings.hpp"
#include "desktop/context/security.hpp"
#include "desktop/context/window_icon.hpp"
#include "desktop/context/windows.hpp"

namespace desktop::context {
namespace {

constexpr std::string_view kFrontendDist = "../dist";
constexpr std::string_view kDevUrl = "http://localhost:3030/";

// Values fixed at build time are still checked: one that does not hold is a programming error,
// reported as the failed result check it is.
[[noreturn]] void unwrap_failed(std::string_view error) {
  base::panic("called `Result::unwrap()` on an `Err` value: " + std::string(error));
}

} // namespace

webview::Context generate_context(const webview::EmbeddedAssetTable& assets) {
  webview::Context context;
  auto& config = context.config;
  config.product_name = std::string(kProductName);
  config.version = std::string(kVersion);
  config.identifier = std::string(kIdentifier);
  config.windows = window_definitions();
  config.security = security_config();
  config.build.frontend_dist = std::string(kFrontendDist);
  if (auto url = boost::urls::parse_absolute_uri(kDevUrl); !url)
    unwrap_failed(url.error().message());
  config.build.dev_url = std::string(kDevUrl);
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  config.bundle.external_binaries = {"binaries/brackenfold-desktop-cli",
                                     "binaries/brackenfold-desktop-mcp"};
  config.plugins["deep-link"] = deep_link_settings();
  config.plugins["updater"] = updater_settings();

  context.assets = std::make_shared<webview::EmbeddedAssets>(assets);
  context.default_window_icon = default_window_icon();
  if (!base::semver::Version::parse(kVersion))
    unwrap_failed("not a semantic version: " + std::string(kVersion));
  context.package_info = {std::string(kProductName), std::string(kVersion), kAuthors, kDescription,
                          kPackageName};

  auto manifests = module_manifests();
  auto resolved = resolved_allow_list(manifests);
  if (!resolved)
    unwrap_failed(resolved.error().message());
  context.authority =
      std::make_shared<webview::acl::CommandAuthority>(std::move(manifests), std::move(*resolved));
  return context;
}

} // namespace desktop::context
