// The self-update plugin: asks the configured endpoint for a newer release (204: none),
// downloads it with progress, verifies its minisign signature against the configured key and
// installs it over the program's install folder. Pages hold a found update as a resource and
// restart the program through the process plugin once it is installed.
#pragma once

#include "base/crypto/minisign.hpp"
#include "base/http/client.hpp"
#include "webview/app/plugin.hpp"
#include "webview/plugins/updater/release_manifest.hpp"
#include "webview/plugins/updater/update_error.hpp"
#include "webview/plugins/updater/updater_config.hpp"
#include "webview/resources/resource_table.hpp"

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace webview {

struct UpdaterOptions {
  // The folder replaced by an install; the folder of the running executable when none.
  std::optional<std::filesystem::path> install_dir;
};

struct CheckOptions {
  base::http::Headers headers;
  std::chrono::milliseconds timeout{60'000};
  bool allow_downgrades = false;
  // The platform key looked up in the manifest; "{os}-{arch}" of this host when none.
  std::optional<std::string> target;
};

// An update that a check found: what it offers and, once downloaded, the verified archive.
class PendingUpdate final : public Resource {
public:
  PendingUpdate(ReleaseManifest release, std::string current_version, base::http::Headers headers)
      : release_(std::move(release)), current_version_(std::move(current_version)),
        headers_(std::move(headers)) {}
  ~PendingUpdate() override;

  const ReleaseManifest& release() const { return release_; }
  const std::string& current_version() const { return current_version_; }
  const base::http::Headers& headers() const { return headers_; }
  // Stops a running download and removes the downloaded archive.
  void close() override;

  std::optional<std::filesystem::path> downloaded() const;
  void set_downloaded(std::filesystem::path file);
  const std::atomic<bool>& cancelled() const { return cancelled_; }

private:
  ReleaseManifest release_;
  std::string current_version_;
  base::http::Headers headers_;
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> file_;
  std::atomic<bool> cancelled_{false};
};

// Download progress: the announced size once, then each piece's length.
struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> progress;
  std::function<void()> finished;
};

class UpdaterPlugin final : public Plugin {
public:
  static constexpr std::string_view kName = "updater";

  explicit UpdaterPlugin(UpdaterOptions options) : options_(std::move(options)) {}

  std::string_view name() const override { return kName; }
  // Reads the "updater" settings; a public key that cannot be read ends start-up.
  std::expected<void, StartupError> initialize(const AppHandle& app) override;
  void invoke(const AppHandle& app, Invocation invocation) override;

  // Blocking; any thread but the main one. None when no newer release is offered.
  std::expected<std::optional<std::shared_ptr<PendingUpdate>>, UpdateError>
  check(const CheckOptions& options) const;
  // Downloads the archive and verifies its signature; a file that fails is removed.
  std::expected<void, UpdateError> download(PendingUpdate& update,
                                            const DownloadEvents& events) const;
  std::expected<void, UpdateError> install(PendingUpdate& update) const;

  const std::filesystem::path& install_dir() const { return install_dir_; }

private:
  UpdaterOptions options_;
  std::optional<UpdaterConfig> config_;
  std::optional<base::crypto::MinisignPublicKey> key_;
  std::string config_problem_;
  std::string current_version_;
  std::filesystem::path install_dir_;
  std::filesystem::path download_dir_;
};

std::unique_ptr<Plugin> make_updater_plugin(UpdaterOptions options = {});

} // namespace webview
