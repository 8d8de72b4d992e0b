#include "base/log/log.hpp"

namespace base::log {

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "INFO";
}

// Until a logger is installed the facade accepts nothing.
bool enabled(std::string_view, Level) { return false; }

void write(std::string_view, Level, std::string_view) {}

}  // namespace base::log
