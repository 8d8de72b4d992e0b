// The log plugin: the host of the program's log. It installs the logger the application
// configures (levels, destinations, line format) when it starts, flushes it at exit, and
// takes a page's "log" messages into the same log.
#pragma once

#include "base/log/logger.hpp"
#include "webview/app/plugin.hpp"

#include <functional>
#include <memory>

namespace webview {

class LogPlugin final : public Plugin {
public:
  static constexpr std::string_view kName = "log";

  // `configure` runs when the plugin starts, after the single-instance plugin: a later start
  // of the program that hands over to the first never touches the log folder.
  using Configure = std::function<base::log::LoggerConfig()>;
  explicit LogPlugin(Configure configure) : configure_(std::move(configure)) {}

  std::string_view name() const override { return kName; }
  // A log file that cannot be opened leaves the log on standard output, with a line on
  // standard error saying why.
  std::expected<void, StartupError> initialize(const AppHandle& app) override;
  void invoke(const AppHandle& app, Invocation invocation) override;
  void on_exit(const AppHandle& app) override;

private:
  Configure configure_;
};

std::unique_ptr<Plugin> make_log_plugin(LogPlugin::Configure configure);

} // namespace webview
