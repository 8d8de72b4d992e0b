// The single-instance plugin: the first start of the program holds the instance lock and
// serves later starts, which hand it their command line and end with exit code 0 before any
// other plugin starts (see platform/single_instance). The first receives them on the main
// thread: the deep-link plugin sees them first, then the callback.
#pragma once

#include "base/error/error_family.hpp"
#include "platform/single_instance/instance_claim.hpp"
#include "webview/app/plugin.hpp"
#include "webview/paths/base_dirs.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace webview {

using SecondInstanceCallback = std::function<void(
    const AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd)>;

// The instance lock cannot be taken: its folder is unknown, or the lock or socket unusable.
using ClaimError = base::ErrorFamily<platform::single_instance::InstanceError, BaseDirError>;

struct SingleInstanceOptions {
  SecondInstanceCallback on_second_instance;
  // Where the lock and the socket go when $XDG_RUNTIME_DIR is not set; the application's
  // cache folder when none.
  std::optional<std::filesystem::path> fallback_dir;
  // A claim the program made before the plugin existed, taken over as it is.
  std::optional<platform::single_instance::ClaimHandles> claimed;
};

class SingleInstancePlugin final : public Plugin {
public:
  static constexpr std::string_view kName = "single-instance";

  explicit SingleInstancePlugin(SingleInstanceOptions options);
  ~SingleInstancePlugin() override;

  std::string_view name() const override { return kName; }
  // Takes the lock for the application with this identifier (or the claim given in the
  // options), or hands over and ends the process. The plugin does it when it starts unless
  // the program did earlier.
  std::expected<void, ClaimError> claim(std::string_view identifier);
  // A second start does not return from here.
  std::expected<void, StartupError> initialize(const AppHandle& app) override;
  void on_exit(const AppHandle& app) override;

private:
  void serve(const AppHandle& app);
  void stop();

  SingleInstanceOptions options_;
  std::optional<platform::single_instance::Claim> claim_;
  std::thread server_;
};

std::unique_ptr<Plugin> make_single_instance_plugin(SingleInstanceOptions options = {});

} // namespace webview
