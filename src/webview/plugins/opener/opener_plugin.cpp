#include "webview/plugins/opener/opener_plugin.hpp"

#include "platform/desktop/shell_open.hpp"
#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"

namespace webview {
namespace {

// Whether `path` lies inside `root` (both real paths).
bool within(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end())
      break; // a trailing separator of the root
    if (p == path.end() || *p != *r)
      return false;
  }
  return true;
}

std::expected<void, OpenerError>
desktop_result(std::expected<void, platform::desktop::DesktopError> r) {
  if (!r)
    return std::unexpected(OpenerError{r.error()});
  return {};
}

} // namespace

std::string UrlNotAllowed::message() const {
  return "Not allowed to open url " + url;
}
std::string PathNotAllowed::message() const {
  return "Not allowed to open path " + path;
}
std::string PathMissing::message() const {
  return "the path " + path + " does not exist";
}

std::expected<void, StartupError> OpenerPlugin::initialize(const AppHandle& app) {
  const auto& authority = app.context().authority;
  if (!authority)
    return {};
  const auto& scopes = authority->resolved().global_scopes;
  if (const auto it = scopes.find(std::string(kName)); it != scopes.end() && it->second.allow)
    url_scope_ = UrlScope::from_scope_values(*it->second.allow);
  return {};
}

std::expected<void, OpenerError> OpenerPlugin::open_url(std::string_view url) const {
  if (!url_scope_.admits(url))
    return std::unexpected(OpenerError{UrlNotAllowed{std::string(url)}});
  return desktop_result(platform::desktop::open_with_default_program(url));
}

std::expected<void, OpenerError> OpenerPlugin::open_path(const std::filesystem::path& path) const {
  // The real path decides: a link inside an allowed folder that leads outside is refused.
  std::error_code error;
  const auto real = std::filesystem::canonical(path, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory)
      return std::unexpected(OpenerError{PathMissing{path.string()}});
    return std::unexpected(OpenerError{PathNotAllowed{path.string()}});
  }
  for (const auto& root : options_.path_scope) {
    std::error_code root_error;
    const auto real_root = std::filesystem::canonical(root, root_error);
    if (!root_error && within(real, real_root))
      return desktop_result(platform::desktop::open_with_default_program(real.native()));
  }
  return std::unexpected(OpenerError{PathNotAllowed{path.string()}});
}

std::expected<void, OpenerError>
OpenerPlugin::reveal_items(const std::vector<std::filesystem::path>& paths) const {
  std::vector<std::filesystem::path> absolute;
  for (const auto& path : paths) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
      return std::unexpected(OpenerError{PathMissing{path.string()}});
    absolute.push_back(std::filesystem::absolute(path, error));
  }
  return desktop_result(platform::desktop::reveal_in_file_manager(absolute));
}

void OpenerPlugin::invoke(const AppHandle& app, Invocation inv) {
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  if (args->has("with")) {
    inv.reply.reject_text(
        args->invalid("with", "opening with a named program is not supported").message());
    return;
  }
  std::expected<void, OpenerError> result;
  if (inv.command == "open_url") {
    auto url = args->string("url");
    if (!url) {
      inv.reply.reject_text(url.error().message());
      return;
    }
    result = open_url(*url);
  } else if (inv.command == "open_path") {
    auto path = args->string("path");
    if (!path) {
      inv.reply.reject_text(path.error().message());
      return;
    }
    result = open_path(*path);
  } else if (inv.command == "reveal_item_in_dir") {
    auto paths = args->strings("paths");
    if (!paths) {
      inv.reply.reject_text(paths.error().message());
      return;
    }
    result = reveal_items({paths->begin(), paths->end()});
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
    return;
  }
  if (result)
    inv.reply.resolve("null");
  else
    inv.reply.reject_text(result.error().message());
}

std::unique_ptr<Plugin> make_opener_plugin(OpenerOptions options) {
  return std::make_unique<OpenerPlugin>(std::move(options));
}

} // namespace webview
