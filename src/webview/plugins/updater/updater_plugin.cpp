#include "webview/plugins/updater/updater_plugin.hpp"

#include "base/log/log.hpp"
#include "base/semver/version.hpp"
#include "platform/host.hpp"
#include "platform/process/self_process.hpp"
#include "webview/app/app.hpp"
#include "webview/bridge/channel.hpp"
#include "webview/bridge/json_args.hpp"
#include "webview/paths/base_dirs.hpp"

#include <fstream>

namespace webview {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::string_view kLogTarget = "webview::updater";

std::string platform_key() {
  return std::string(platform::host().platform_name) + "-" +
         std::string(platform::host().architecture);
}

std::expected<CheckOptions, ArgsError> check_options(const JsonArgs& args) {
  CheckOptions options;
  const Json& headers = args.raw("headers");
  if (headers.is_object()) {
    for (const auto& [name, value] : headers.items()) {
      if (!value.is_string())
        return std::unexpected(args.invalid("headers", "header values must be texts"));
      options.headers.emplace_back(name, value.get<std::string>());
    }
  } else if (!headers.is_null()) {
    return std::unexpected(args.invalid("headers", "expected an object of texts"));
  }
  auto timeout = args.optional_integer("timeout");
  if (!timeout)
    return std::unexpected(timeout.error());
  if (*timeout) {
    if (**timeout <= 0)
      return std::unexpected(args.invalid("timeout", "must be positive"));
    options.timeout = std::chrono::milliseconds(**timeout);
  }
  auto downgrades = args.boolean("allowDowngrades", false);
  if (!downgrades)
    return std::unexpected(downgrades.error());
  options.allow_downgrades = *downgrades;
  auto target = args.optional_string("target");
  if (!target)
    return std::unexpected(target.error());
  options.target = *target;
  return options;
}

Json metadata(ResourceId id, const PendingUpdate& update) {
  const auto& release = update.release();
  Json raw = Json::parse(release.raw_json, nullptr, false);
  return Json{{"rid", id},
              {"currentVersion", update.current_version()},
              {"version", release.version},
              {"date", release.pub_date ? Json(*release.pub_date) : Json(nullptr)},
              {"body", release.notes ? Json(*release.notes) : Json(nullptr)},
              {"rawJson", raw.is_discarded() ? Json(nullptr) : raw}};
}

DownloadEvents channel_events(const Channel& channel) {
  DownloadEvents events;
  events.started = [channel](std::optional<std::uint64_t> length) {
    channel.send(
        dump_json(Json{{"event", "Started"},
                       {"data", {{"contentLength", length ? Json(*length) : Json(nullptr)}}}}));
  };
  events.progress = [channel](std::uint64_t chunk) {
    channel.send(dump_json(Json{{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}}));
  };
  events.finished = [channel] { channel.send(R"({"event":"Finished"})"); };
  return events;
}

} // namespace

// --- PendingUpdate ---

PendingUpdate::~PendingUpdate() {
  close();
}

void PendingUpdate::close() {
  cancelled_ = true;
  std::optional<fs::path> file;
  {
    std::lock_guard lock(mutex_);
    file.swap(file_);
  }
  if (file) {
    std::error_code error;
    fs::remove(*file, error);
  }
}

std::optional<fs::path> PendingUpdate::downloaded() const {
  std::lock_guard lock(mutex_);
  return file_;
}

void PendingUpdate::set_downloaded(fs::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
}

// --- UpdaterPlugin ---

std::expected<void, StartupError> UpdaterPlugin::initialize(const AppHandle& app) {
  const auto& context = app.context();
  current_version_ =
      context.package_info.version.empty() ? context.config.version : context.package_info.version;
  install_dir_ = options_.install_dir.value_or(platform::own_executable().parent_path());
  if (auto cache = base_directory("appCache", context.config.identifier))
    download_dir_ = *cache / "updates";
  const auto it = context.config.plugins.find(std::string(kName));
  if (it == context.config.plugins.end()) {
    config_problem_ = "the application has no updater settings";
    return {};
  }
  auto config = parse_updater_config(it->second);
  if (!config)
    return std::unexpected(StartupError::from(config.error()));
  auto key = base::crypto::MinisignPublicKey::from_base64(config->pubkey);
  if (!key)
    return std::unexpected(
        StartupError{"the updater's public key cannot be read: " + key.error().message()});
  config_ = std::move(*config);
  key_ = *key;
  return {};
}

std::expected<std::optional<std::shared_ptr<PendingUpdate>>, UpdateError>
UpdaterPlugin::check(const CheckOptions& options) const {
  if (!config_)
    return std::unexpected(UpdateError{UpdaterNotConfigured{config_problem_}});
  if (config_->endpoints.empty())
    return std::unexpected(UpdateError{UpdaterNotConfigured{"no update endpoint is set"}});
  const auto current = base::semver::Version::parse(current_version_);
  if (!current) {
    return std::unexpected(UpdateError{
        UpdaterNotConfigured{"the application version " + current_version_ + " is not semantic"}});
  }
  base::http::ClientOptions client_options;
  client_options.timeout = options.timeout;
  client_options.https_only = !config_->allow_insecure_transport;
  const base::http::Client client(client_options);
  std::optional<UpdateError> last_error;
  for (const auto& endpoint : config_->endpoints) {
    const std::string url = fill_endpoint(endpoint, platform::host().platform_name,
                                          platform::host().architecture, current_version_);
    base::http::Request request;
    request.url = url;
    request.headers = options.headers;
    request.headers.emplace_back("Accept", "application/json");
    auto response = client.send(request);
    if (!response) {
      base::log::warn(kLogTarget, "update check at {} failed: {}", url, response.error().message());
      last_error = UpdateError{response.error()};
      continue;
    }
    if (response->status == 204)
      return std::optional<std::shared_ptr<PendingUpdate>>{};
    if (!response->success()) {
      base::log::warn(kLogTarget, "update check at {} answered {}", url, response->status);
      last_error = UpdateError{EndpointStatus{url, response->status}};
      continue;
    }
    auto release = parse_release_manifest(response->body, options.target.value_or(platform_key()));
    if (!release)
      return std::unexpected(UpdateError{release.error()});
    const auto offered = base::semver::Version::parse(release->version);
    if (!offered) {
      return std::unexpected(UpdateError{
          BadReleaseManifest{"the version " + release->version + " is not a semantic version"}});
    }
    const bool wanted = options.allow_downgrades ? *offered != *current : *offered > *current;
    if (!wanted)
      return std::optional<std::shared_ptr<PendingUpdate>>{};
    return std::optional{
        std::make_shared<PendingUpdate>(std::move(*release), current_version_, options.headers)};
  }
  return std::unexpected(*last_error);
}

std::expected<void, UpdateError> UpdaterPlugin::download(PendingUpdate& update,
                                                         const DownloadEvents& events) const {
  if (!config_ || !key_)
    return std::unexpected(UpdateError{UpdaterNotConfigured{config_problem_}});
  const auto signature = base::crypto::MinisignSignature::parse(update.release().signature);
  if (!signature)
    return std::unexpected(UpdateError{SignatureRejected{signature.error()}});
  std::error_code error;
  fs::create_directories(download_dir_, error);
  if (error || download_dir_.empty())
    return std::unexpected(
        UpdateError{DownloadFile{"no folder for downloads: " + download_dir_.string()}});
  const fs::path file = download_dir_ / ("update-" + update.release().version + ".tar.gz.part");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out)
    return std::unexpected(UpdateError{DownloadFile{"cannot create " + file.string()}});

  base::http::ClientOptions client_options;
  client_options.https_only = !config_->allow_insecure_transport;
  const base::http::Client client(client_options);
  base::http::Request request;
  request.url = update.release().url;
  request.headers = update.headers();
  request.headers.emplace_back("Accept", "application/octet-stream");
  std::optional<std::uint64_t> total;
  bool started = false;
  auto response = client.stream(
      request,
      [&](std::span<const char> piece) {
        if (!started) {
          started = true;
          if (events.started)
            events.started(total);
        }
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (events.progress)
          events.progress(piece.size());
        return static_cast<bool>(out);
      },
      [&](std::uint64_t, std::optional<std::uint64_t> announced) {
        if (announced)
          total = announced;
      },
      &update.cancelled());
  out.close();
  auto discard = [&] { fs::remove(file, error); };
  if (!response) {
    discard();
    return std::unexpected(UpdateError{response.error()});
  }
  if (!response->success()) {
    discard();
    return std::unexpected(UpdateError{DownloadStatus{request.url, response->status}});
  }
  if (!out) {
    discard();
    return std::unexpected(UpdateError{DownloadFile{"cannot write " + file.string()}});
  }
  if (!started && events.started)
    events.started(total);
  if (events.finished)
    events.finished();
  if (auto verified = base::crypto::verify_minisign_file(*key_, *signature, file); !verified) {
    discard();
    base::log::warn(kLogTarget, "refused the update {}: {}", update.release().version,
                    verified.error().message());
    return std::unexpected(UpdateError{SignatureRejected{verified.error()}});
  }
  update.set_downloaded(file);
  return {};
}

std::expected<void, UpdateError> UpdaterPlugin::install(PendingUpdate& update) const {
  const auto file = update.downloaded();
  if (!file)
    return std::unexpected(UpdateError{NotDownloaded{}});
  // Checked again: the file sat on disk since it was downloaded.
  const auto signature = base::crypto::MinisignSignature::parse(update.release().signature);
  if (!signature)
    return std::unexpected(UpdateError{SignatureRejected{signature.error()}});
  if (auto verified = base::crypto::verify_minisign_file(*key_, *signature, *file); !verified)
    return std::unexpected(UpdateError{SignatureRejected{verified.error()}});
  const auto executable = platform::own_executable().filename().string();
  if (auto installed = install_update_archive(*file, install_dir_, executable); !installed)
    return std::unexpected(UpdateError{installed.error()});
  base::log::info(kLogTarget, "installed version {} into {}", update.release().version,
                  install_dir_.string());
  update.close();
  return {};
}

void UpdaterPlugin::invoke(const AppHandle& app, Invocation inv) {
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  const std::string& c = inv.command;
  if (c == "check") {
    auto options = check_options(*args);
    if (!options) {
      inv.reply.reject_text(options.error().message());
      return;
    }
    app.executor().spawn([this, app, reply = inv.reply, options = std::move(*options)] {
      auto found = check(options);
      if (!found) {
        reply.reject_text(found.error().message());
      } else if (!*found) {
        reply.resolve("null");
      } else {
        const auto id = app.resources().add(**found);
        reply.resolve(dump_json(metadata(id, ***found)));
      }
    });
    return;
  }
  if (c != "download" && c != "install" && c != "download_and_install") {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
    return;
  }
  auto rid = args->integer("rid");
  if (!rid) {
    inv.reply.reject_text(rid.error().message());
    return;
  }
  auto update = app.resources().get<PendingUpdate>(static_cast<ResourceId>(*rid));
  if (!update) {
    inv.reply.reject_text(invalid_resource_message(static_cast<ResourceId>(*rid)));
    return;
  }
  DownloadEvents events;
  if (c != "install") {
    auto callback = args->optional_integer("onEvent");
    if (!callback) {
      inv.reply.reject_text(callback.error().message());
      return;
    }
    if (*callback && **callback >= 0) {
      const Channel channel(
          [app, label = inv.caller.webview_label](std::string message) {
            app.post_to_page(label, std::move(message));
          },
          static_cast<std::uint64_t>(**callback));
      events = channel_events(channel);
    }
  }
  app.executor().spawn([this, c, reply = inv.reply, update, events] {
    std::expected<void, UpdateError> done;
    if (c != "install")
      done = download(*update, events);
    if (done && c != "download")
      done = install(*update);
    if (done)
      reply.resolve("null");
    else
      reply.reject_text(done.error().message());
  });
}

std::unique_ptr<Plugin> make_updater_plugin(UpdaterOptions options) {
  return std::make_unique<UpdaterPlugin>(std::move(options));
}

} // namespace webview
