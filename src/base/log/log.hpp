// The logging facade: every record carries a target (the module path of the code that logs,
// such as "zel_core::registry") and a level. Sinks and per-target levels are installed by the
// program at start-up (base/log/logger.hpp); before that, records go nowhere.
#pragma once

#include <fmt/core.h>
#include <string_view>

namespace base::log {

enum class Level { Error = 0, Warn = 1, Info = 2, Debug = 3, Trace = 4 };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

// Whether a record of this level for this target would be kept.
bool enabled(std::string_view target, Level level);

// Hands one record to the installed logger (no-op when none is installed).
void write(std::string_view target, Level level, std::string_view message);

// Whether a logger is installed, that is, whether the facade accepts records at all.
bool has_logger();

// Pushes buffered records of the installed logger to their destinations.
void flush();

template <typename... Args>
void log(std::string_view target, Level level, fmt::format_string<Args...> format, Args&&... args) {
  if (!enabled(target, level))
    return;
  write(target, level, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(target, Level::Error, format, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(target, Level::Warn, format, std::forward<Args>(args)...);
}
template <typename... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(target, Level::Info, format, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(target, Level::Debug, format, std::forward<Args>(args)...);
}
template <typename... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log(target, Level::Trace, format, std::forward<Args>(args)...);
}

} // namespace base::log
