#include "base/log/logger.hpp"

#include "base/log/backend.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <ctime>
#include <exception>
#include <vector>

namespace base::log {

LevelTable& LevelTable::set(std::string target, Level level) {
  targets_.insert_or_assign(std::move(target), level);
  return *this;
}

Level LevelTable::level_for(std::string_view target) const {
  if (auto it = targets_.find(target); it != targets_.end())
    return it->second;
  // Every prefix that ends just before a "::" of the whole target, longest first: in
  // "a:::b" that is "a:" and then "a", since both stand before a "::".
  for (std::size_t end = target.size(); end > 0;) {
    const auto cut = target.rfind("::", end - 1);
    if (cut == std::string_view::npos)
      break;
    if (auto it = targets_.find(target.substr(0, cut)); it != targets_.end())
      return it->second;
    end = cut;
  }
  return default_;
}

std::string format_line(const Record& record, std::string_view message) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(record.time));
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &local);
  std::string line(stamp, n);
  line.reserve(line.size() + record.target.size() + message.size() + 12);
  line += '[';
  line += record.target;
  line += "][";
  line += level_name(record.level);
  line += "] ";
  line += message;
  return line;
}

std::string format_line(const Record& record) {
  return format_line(record, record.message);
}

namespace {

class SpdlogBackend final : public Backend {
public:
  SpdlogBackend(LevelTable levels, LineFormatter formatter, std::shared_ptr<spdlog::logger> sink)
      : levels_(std::move(levels)), formatter_(std::move(formatter)), sink_(std::move(sink)) {}

  bool enabled(std::string_view target, Level level) const override {
    return levels_.passes(target, level);
  }

  void write(std::string_view target, Level level, std::string_view message) override {
    const Record record{base::time::clock().now(), target, level, message};
    const std::string line = formatter_ ? formatter_(record) : format_line(record);
    try {
      sink_->log(spdlog_level(level), line);
    } catch (...) {
      // A full disk must not take the program down with it; the record is lost.
    }
  }

  void flush() override {
    try {
      sink_->flush();
    } catch (...) {
    }
  }

private:
  static spdlog::level::level_enum spdlog_level(Level level) {
    switch (level) {
    case Level::Error: return spdlog::level::err;
    case Level::Warn: return spdlog::level::warn;
    case Level::Info: return spdlog::level::info;
    case Level::Debug: return spdlog::level::debug;
    case Level::Trace: return spdlog::level::trace;
    }
    return spdlog::level::info;
  }

  LevelTable levels_;
  LineFormatter formatter_;
  std::shared_ptr<spdlog::logger> sink_;
};

} // namespace

std::expected<void, LogFileError> install_logger(LoggerConfig config) {
  std::vector<spdlog::sink_ptr> sinks;
  try {
    if (config.to_stdout)
      sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    if (config.file) {
      sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
          config.file->path.string(), config.file->max_bytes, config.file->max_files));
    }
  } catch (const std::exception& e) {
    return std::unexpected(LogFileError{e.what()});
  }
  auto logger = std::make_shared<spdlog::logger>("brackenfold", sinks.begin(), sinks.end());
  // Lines arrive fully formatted; the level filter is ours, not spdlog's.
  logger->set_pattern("%v");
  logger->set_level(spdlog::level::trace);
  // Every record reaches the file at once, so nothing is lost when the process dies.
  logger->flush_on(spdlog::level::trace);
  set_backend(std::make_shared<SpdlogBackend>(std::move(config.levels), std::move(config.formatter),
                                              std::move(logger)));
  return {};
}

void uninstall_logger() {
  flush();
  set_backend(nullptr);
}

} // namespace base::log
