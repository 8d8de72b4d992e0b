#include "webview/plugins/log/log_plugin.hpp"

#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"

#include <cstdio>

namespace webview {
namespace {

constexpr std::string_view kPageTarget = "webview::page";

// 1 trace, 2 debug, 3 info, 4 warn, 5 error.
std::optional<base::log::Level> level_of(std::int64_t n) {
  switch (n) {
  case 1: return base::log::Level::Trace;
  case 2: return base::log::Level::Debug;
  case 3: return base::log::Level::Info;
  case 4: return base::log::Level::Warn;
  case 5: return base::log::Level::Error;
  default: return std::nullopt;
  }
}

} // namespace

std::expected<void, StartupError> LogPlugin::initialize(const AppHandle&) {
  auto config = configure_ ? configure_() : base::log::LoggerConfig{};
  auto fallback = config;
  auto installed = base::log::install_logger(std::move(config));
  if (installed)
    return {};
  std::fprintf(stderr, "the log file cannot be opened: %s\n", installed.error().message().c_str());
  fallback.file.reset();
  fallback.to_stdout = true;
  if (auto plain = base::log::install_logger(std::move(fallback)); !plain)
    return std::unexpected(StartupError{"cannot start logging: " + plain.error().message()});
  return {};
}

void LogPlugin::invoke(const AppHandle&, Invocation inv) {
  if (inv.command != "log") {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
    return;
  }
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  auto level_number = args->integer("level");
  auto message = args->string("message");
  if (!level_number || !message) {
    inv.reply.reject_text(!level_number ? level_number.error().message()
                                        : message.error().message());
    return;
  }
  const auto level = level_of(*level_number);
  if (!level) {
    inv.reply.reject_text(args->invalid("level", "expected 1 (trace) to 5 (error)").message());
    return;
  }
  auto location = args->optional_string("location");
  const std::string target = location && *location && !(*location)->empty()
                                 ? "webview::page::" + **location
                                 : std::string(kPageTarget);
  if (base::log::enabled(target, *level))
    base::log::write(target, *level, *message);
  inv.reply.resolve("null");
}

void LogPlugin::on_exit(const AppHandle&) {
  base::log::flush();
}

std::unique_ptr<Plugin> make_log_plugin(LogPlugin::Configure configure) {
  return std::make_unique<LogPlugin>(std::move(configure));
}

} // namespace webview
