#include "webview/plugins/deep_link/deep_link_plugin.hpp"

#include "base/fs/atomic_write.hpp"
#include "base/log/log.hpp"
#include "platform/desktop/desktop_entry.hpp"
#include "platform/desktop/url_scheme.hpp"
#include "platform/process/self_process.hpp"
#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace webview {
namespace {

using platform::desktop::DesktopError;
using platform::desktop::FileFailure;

constexpr std::string_view kLogTarget = "webview::deep_link";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

std::expected<void, StartupError> DeepLinkPlugin::initialize(const AppHandle& app) {
  const auto& settings = app.context().config.plugins;
  const auto it = settings.find(std::string(kName));
  auto config = parse_deep_link_config(it == settings.end() ? "" : it->second);
  if (!config)
    return std::unexpected(StartupError::from(config.error()));
  config_ = std::move(*config);
  identifier_ = app.context().config.identifier;
  product_name_ = app.context().config.product_name;
  if (auto link = deep_link_argument(platform::own_arguments(), config_.schemes))
    current_ = std::vector<std::string>{*link};
  if (options_.register_at_start && !config_.schemes.empty()) {
    // The desktop's tools are a burst of child processes: they wait for the first paint.
    app.after_first_page_shown([this, executor = &app.executor()] {
      executor->spawn([this] {
        for (const auto& scheme : config_.schemes) {
          if (auto done = register_scheme(scheme); !done) {
            base::log::warn(kLogTarget, "could not register the URL scheme {}: {}", scheme,
                            done.error().message());
          }
        }
      });
    });
  }
  return {};
}

std::optional<std::vector<std::string>> DeepLinkPlugin::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void DeepLinkPlugin::on_exit(const AppHandle&) {
  std::vector<Listener> listeners;
  std::lock_guard lock(mutex_);
  listeners.swap(listeners_);
}

void DeepLinkPlugin::on_open_url(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

bool DeepLinkPlugin::handle_cli_arguments(const AppHandle& app,
                                          const std::vector<std::string>& argv) {
  const auto link = deep_link_argument(argv, config_.schemes);
  if (!link)
    return false;
  const std::string payload = dump_json(nlohmann::json::array({*link}));
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    current_ = std::vector<std::string>{*link};
    listeners = listeners_;
  }
  if (auto emitted = app.emit(kDeepLinkEvent, payload); !emitted)
    base::log::warn(kLogTarget, "could not post a deep link to the pages: {}",
                    emitted.error().message());
  for (const auto& listener : listeners)
    listener(payload);
  return true;
}

std::string DeepLinkPlugin::desktop_file_name(std::string_view scheme) const {
  return identifier_ + "-" + std::string(scheme) + ".desktop";
}

DeepLinkPlugin::Result DeepLinkPlugin::register_scheme(std::string_view scheme) const {
  if (std::find(config_.schemes.begin(), config_.schemes.end(), scheme) == config_.schemes.end()) {
    return std::unexpected(
        DesktopError{FileFailure{"register the scheme", std::string(scheme),
                                 std::make_error_code(std::errc::not_supported)}});
  }
  auto dir = platform::desktop::applications_dir();
  if (!dir)
    return std::unexpected(dir.error());
  platform::desktop::DesktopEntry entry;
  entry.name = product_name_;
  entry.exec = {platform::own_executable().string()};
  entry.field_code = "%u";
  entry.mime_types = {platform::desktop::scheme_mime_type(scheme)};
  entry.no_display = true;
  const std::string text = platform::desktop::render_desktop_entry(entry);
  const auto file = *dir / desktop_file_name(scheme);
  if (read_file(file) != text) {
    if (auto written = base::fs::atomic_write(file, text); !written)
      return std::unexpected(DesktopError{FileFailure{"write", file, written.error()}});
  }
  auto current = platform::desktop::default_scheme_handler(scheme);
  if (current && *current == desktop_file_name(scheme))
    return {};
  return platform::desktop::set_default_scheme_handler(desktop_file_name(scheme), scheme);
}

DeepLinkPlugin::Result DeepLinkPlugin::unregister_scheme(std::string_view scheme) const {
  if (std::find(config_.schemes.begin(), config_.schemes.end(), scheme) == config_.schemes.end()) {
    return std::unexpected(
        DesktopError{FileFailure{"unregister the scheme", std::string(scheme),
                                 std::make_error_code(std::errc::not_supported)}});
  }
  auto dir = platform::desktop::applications_dir();
  if (!dir)
    return std::unexpected(dir.error());
  const auto file = *dir / desktop_file_name(scheme);
  std::error_code error;
  std::filesystem::remove(file, error);
  if (error)
    return std::unexpected(DesktopError{FileFailure{"remove", file, error}});
  return {};
}

std::expected<bool, DesktopError> DeepLinkPlugin::is_registered(std::string_view scheme) const {
  auto dir = platform::desktop::applications_dir();
  if (!dir)
    return std::unexpected(dir.error());
  std::error_code error;
  if (!std::filesystem::exists(*dir / desktop_file_name(scheme), error))
    return false;
  auto current = platform::desktop::default_scheme_handler(scheme);
  if (!current)
    return std::unexpected(current.error());
  return *current == desktop_file_name(scheme);
}

void DeepLinkPlugin::invoke(const AppHandle& app, Invocation inv) {
  if (inv.command == "get_current") {
    const auto links = current();
    inv.reply.resolve(links ? dump_json(nlohmann::json(*links)) : "null");
    return;
  }
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  auto protocol = args->string("protocol");
  if (!protocol) {
    inv.reply.reject_text(protocol.error().message());
    return;
  }
  if (inv.command != "register" && inv.command != "unregister" && inv.command != "is_registered") {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
    return;
  }
  // The desktop's tools run as child processes: away from the main thread.
  app.executor().spawn([this, inv = std::move(inv), scheme = std::move(*protocol)] {
    if (inv.command == "is_registered") {
      const auto registered = is_registered(scheme);
      if (registered)
        inv.reply.resolve(*registered ? "true" : "false");
      else
        inv.reply.reject_text(registered.error().message());
      return;
    }
    const auto done =
        inv.command == "register" ? register_scheme(scheme) : unregister_scheme(scheme);
    if (done)
      inv.reply.resolve("null");
    else
      inv.reply.reject_text(done.error().message());
  });
}

std::unique_ptr<Plugin> make_deep_link_plugin(DeepLinkOptions options) {
  return std::make_unique<DeepLinkPlugin>(options);
}

} // namespace webview
