#include "webview/plugins/single_instance/single_instance_plugin.hpp"

#include "base/log/log.hpp"
#include "platform/os_error.hpp"
#include "platform/thread_name.hpp"
#include "webview/app/app.hpp"
#include "webview/paths/base_dirs.hpp"
#include "webview/plugins/deep_link/deep_link_plugin.hpp"

namespace webview {
namespace {

using namespace std::chrono_literals;
namespace si = platform::single_instance;

constexpr std::string_view kLogTarget = "webview::single_instance";
constexpr std::size_t kMaxMessageBytes = 1 << 20;
constexpr auto kExchangeTimeout = 5s;

} // namespace

SingleInstancePlugin::SingleInstancePlugin(SingleInstanceOptions options)
    : options_(std::move(options)) {}

SingleInstancePlugin::~SingleInstancePlugin() {
  stop();
}

std::expected<void, ClaimError> SingleInstancePlugin::claim(std::string_view identifier) {
  if (claim_)
    return {};
  if (options_.claimed) {
    auto adopted = si::adopt_claim(*options_.claimed);
    options_.claimed.reset();
    if (!adopted)
      return std::unexpected(adopted.error());
    claim_.emplace(std::move(*adopted));
    return {};
  }
  std::filesystem::path fallback;
  if (options_.fallback_dir) {
    fallback = *options_.fallback_dir;
  } else {
    auto cache = base_directory("appCache", identifier);
    if (!cache)
      return std::unexpected(cache.error());
    fallback = *cache;
  }
  auto paths = si::instance_paths(identifier, fallback);
  if (!paths)
    return std::unexpected(paths.error());
  auto claimed = si::claim_or_hand_over(*paths);
  if (!claimed)
    return std::unexpected(claimed.error());
  claim_.emplace(std::move(*claimed));
  return {};
}

std::expected<void, StartupError> SingleInstancePlugin::initialize(const AppHandle& app) {
  if (auto claimed = claim(app.context().config.identifier); !claimed)
    return std::unexpected(StartupError::from(claimed.error()));
  if (!claim_->listener) {
    // The program still runs; later starts cannot reach it and say so.
    base::log::error(kLogTarget, "cannot listen for later starts at {}: {}",
                     claim_->paths.socket.string(), platform::os_error_text(claim_->listen_error));
    return {};
  }
  server_ = std::thread([this, app] { serve(app); });
  return {};
}

void SingleInstancePlugin::serve(const AppHandle& app) {
  platform::set_current_thread_name("bf-single-inst");
  for (;;) {
    auto connection = claim_->listener->accept();
    if (!connection) {
      base::log::error(kLogTarget, "stopped listening for later starts: {}",
                       platform::os_error_text(connection.error()));
      return;
    }
    if (!*connection)
      return; // stopping
    const auto deadline = std::chrono::steady_clock::now() + kExchangeTimeout;
    auto bytes = platform::ipc::receive_all(connection->get(), kMaxMessageBytes, deadline);
    auto message = bytes ? si::decode_instance_message(*bytes) : std::nullopt;
    if (!message) {
      base::log::warn(kLogTarget, "ignored a malformed message from a later start");
      continue;
    }
    (void)platform::ipc::send_all(connection->get(), "1", deadline);
    app.run_on_main_thread([this, app, message = std::move(*message)] {
      if (auto* deep_link = app.plugin<DeepLinkPlugin>())
        deep_link->handle_cli_arguments(app, message.argv);
      if (options_.on_second_instance)
        options_.on_second_instance(app, message.argv, message.cwd);
    });
  }
}

void SingleInstancePlugin::stop() {
  if (server_.joinable()) {
    claim_->listener->stop();
    server_.join();
  }
  if (claim_ && claim_->listener)
    claim_->listener->remove_file();
  // A start from now on is the first instance again.
  claim_.reset();
}

void SingleInstancePlugin::on_exit(const AppHandle&) {
  stop();
}

std::unique_ptr<Plugin> make_single_instance_plugin(SingleInstanceOptions options) {
  return std::make_unique<SingleInstancePlugin>(std::move(options));
}

} // namespace webview
