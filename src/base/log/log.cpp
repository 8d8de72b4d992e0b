#include "base/log/log.hpp"

#include "base/log/backend.hpp"

#include <atomic>

namespace base::log {
namespace {

std::atomic<std::shared_ptr<Backend>>& installed() {
  static std::atomic<std::shared_ptr<Backend>> backend;
  return backend;
}

} // namespace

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

void set_backend(std::shared_ptr<Backend> backend) {
  installed().store(std::move(backend));
}

bool enabled(std::string_view target, Level level) {
  auto backend = installed().load();
  return backend && backend->enabled(target, level);
}

void write(std::string_view target, Level level, std::string_view message) {
  if (auto backend = installed().load())
    backend->write(target, level, message);
}

bool has_logger() {
  return installed().load() != nullptr;
}

void flush() {
  if (auto backend = installed().load())
    backend->flush();
}

} // namespace base::log
