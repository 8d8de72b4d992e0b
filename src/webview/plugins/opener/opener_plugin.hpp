// The opener plugin: URLs and files handed to the user's default programs, and files shown
// in the file manager. URLs pass the module's URL scope ("Not allowed to open url ..."); files
// pass the plugin's folder scope, tested on their real path, links resolved.
#pragma once

#include "base/error/error_family.hpp"
#include "platform/desktop/desktop_error.hpp"
#include "webview/app/plugin.hpp"
#include "webview/plugins/opener/url_scope.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace webview {

struct UrlNotAllowed {
  std::string url;
  std::string message() const; // "Not allowed to open url {url}"
};
struct PathNotAllowed {
  std::string path;
  std::string message() const; // "Not allowed to open path {path}"
};
struct PathMissing {
  std::string path;
  std::string message() const;
};
using OpenerError =
    base::ErrorFamily<UrlNotAllowed, PathNotAllowed, PathMissing, platform::desktop::DesktopError>;

struct OpenerOptions {
  // Folders whose files and subfolders `open_path` may open; none by default.
  std::vector<std::filesystem::path> path_scope;
};

class OpenerPlugin final : public Plugin {
public:
  static constexpr std::string_view kName = "opener";

  explicit OpenerPlugin(OpenerOptions options) : options_(std::move(options)) {}

  std::string_view name() const override { return kName; }
  // Takes the URL scope from the global scope of module "opener" in the allow-list.
  std::expected<void, StartupError> initialize(const AppHandle& app) override;
  void invoke(const AppHandle& app, Invocation invocation) override;

  // Native callers go through the same checks as pages.
  std::expected<void, OpenerError> open_url(std::string_view url) const;
  std::expected<void, OpenerError> open_path(const std::filesystem::path& path) const;
  std::expected<void, OpenerError>
  reveal_items(const std::vector<std::filesystem::path>& paths) const;

  // Sets the URL scope directly (tests, and applications without an allow-list).
  void set_url_scope(UrlScope scope) { url_scope_ = std::move(scope); }

private:
  OpenerOptions options_;
  UrlScope url_scope_;
};

std::unique_ptr<Plugin> make_opener_plugin(OpenerOptions options = {});

} // namespace webview
