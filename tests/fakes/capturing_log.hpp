// A log backend that keeps every record in memory, safe to write from many threads, installed
// for the life of the object.
#pragma once

#include "base/log/backend.hpp"

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace fakes {

struct LogRecord {
  std::string target;
  base::log::Level level;
  std::string message;
  bool operator==(const LogRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LogRecord& record) {
  return out << record.target << " [" << base::log::level_name(record.level) << "] "
             << record.message;
}

class CapturingLog {
public:
  explicit CapturingLog(base::log::Level max_level = base::log::Level::Trace)
      : backend_(std::make_shared<Backend>(max_level)) {
    base::log::set_backend(backend_);
  }
  ~CapturingLog() { base::log::set_backend(nullptr); }
  CapturingLog(const CapturingLog&) = delete;
  CapturingLog& operator=(const CapturingLog&) = delete;

  std::vector<LogRecord> records() const {
    std::lock_guard lock(backend_->mutex);
    return backend_->records;
  }
  // The messages logged at `level` under `target`, in order.
  std::vector<std::string> messages(base::log::Level level, std::string_view target) const {
    std::lock_guard lock(backend_->mutex);
    std::vector<std::string> out;
    for (const auto& record : backend_->records)
      if (record.level == level && record.target == target)
        out.push_back(record.message);
    return out;
  }

private:
  struct Backend : base::log::Backend {
    explicit Backend(base::log::Level max) : max_level(max) {}
    bool enabled(std::string_view, base::log::Level level) const override {
      return level <= max_level;
    }
    void write(std::string_view target, base::log::Level level, std::string_view message) override {
      std::lock_guard lock(mutex);
      records.push_back({std::string(target), level, std::string(message)});
    }
    void flush() override {}

    base::log::Level max_level;
    mutable std::mutex mutex;
    std::vector<LogRecord> records;
  };

  std::shared_ptr<Backend> backend_;
};

} // namespace fakes
