// The program's logger: per-target levels, a line formatter, and the destinations (standard
// output and a size-limited rotating file), installed behind the logging facade.
#pragma once

#include "base/log/log.hpp"
#include "base/time/rfc3339.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace base::log {

// The level of each target: a listed name applies to itself and to every target beneath it
// ("name::..."); the longest listed prefix wins, the default applies to the rest.
class LevelTable {
public:
  LevelTable() = default;
  explicit LevelTable(Level default_level) : default_(default_level) {}

  LevelTable& set(std::string target, Level level);
  Level level_for(std::string_view target) const;
  // A record passes when its level is at or above its target's level (error highest).
  bool passes(std::string_view target, Level level) const { return level <= level_for(target); }

private:
  Level default_ = Level::Info;
  std::map<std::string, Level, std::less<>> targets_;
};

struct Record {
  base::time::TimePoint time;
  std::string_view target;
  Level level;
  std::string_view message;
};

// Turns a record into one line, without the line break.
using LineFormatter = std::function<std::string(const Record&)>;

// "[2024-05-01][10:20:30][target][LEVEL] message", the time in the local time zone.
std::string format_line(const Record& record);
// The same line with the message replaced, for formatters that rewrite the message.
std::string format_line(const Record& record, std::string_view message);

struct RotatingFile {
  std::filesystem::path path;
  // Past this size the file is moved aside and a new one begun.
  std::size_t max_bytes = 5'000'000;
  // How many moved-aside files are kept ("name.1.log" newest ... "name.N.log" oldest).
  std::size_t max_files = 3;
};

struct LoggerConfig {
  LevelTable levels;
  bool to_stdout = false;
  std::optional<RotatingFile> file;
  // format_line when empty.
  LineFormatter formatter;
};

// The log file could not be opened: the logging library's text, which names the file and the
// system's reason.
struct LogFileError {
  std::string text;
  std::string message() const { return text; }
};

// Installs the logger, replacing any installed one. Fails when the log file cannot be opened;
// nothing is installed then.
std::expected<void, LogFileError> install_logger(LoggerConfig config);

// Flushes and removes the installed logger; the facade drops records again.
void uninstall_logger();

} // namespace base::log
