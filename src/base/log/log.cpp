#include "base/log/log.hpp"

#include "base/log/backend.hpp"

#include <mutex>

namespace base::log {
namespace {

// The installed backend behind a plain mutex. std::atomic<std::shared_ptr> would do the same
// job, but libstdc++ 12 releases its internal lock after a load with relaxed order, so a
// backend being replaced while another thread logs is a data race on the stored pointer.
struct Installed {
  std::mutex mutex;
  std::shared_ptr<Backend> backend;
};

Installed& installed() {
  static Installed slot;
  return slot;
}

std::shared_ptr<Backend> current() {
  auto& slot = installed();
  std::lock_guard lock(slot.mutex);
  return slot.backend;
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
  auto& slot = installed();
  {
    std::lock_guard lock(slot.mutex);
    slot.backend.swap(backend);
  }
  // The old backend may be released here, and its end may log: never under the lock.
}

bool enabled(std::string_view target, Level level) {
  auto backend = current();
  return backend && backend->enabled(target, level);
}

void write(std::string_view target, Level level, std::string_view message) {
  if (auto backend = current())
    backend->write(target, level, message);
}

bool has_logger() {
  return current() != nullptr;
}

void flush() {
  if (auto backend = current())
    backend->flush();
}

} // namespace base::log
