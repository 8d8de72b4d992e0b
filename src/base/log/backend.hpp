// The seam between the logging facade and whatever keeps the records: the program installs
// one backend (normally the spdlog one of logger.hpp; tests may install their own).
#pragma once

#include "base/log/log.hpp"

#include <memory>
#include <string_view>

namespace base::log {

class Backend {
public:
  virtual ~Backend() = default;
  virtual bool enabled(std::string_view target, Level level) const = 0;
  // Called only for records that passed `enabled`; may run on many threads at once.
  virtual void write(std::string_view target, Level level, std::string_view message) = 0;
  virtual void flush() = 0;
};

// Installs the backend every facade call goes to; nullptr uninstalls. Records being written
// while the backend is replaced finish on the old one.
void set_backend(std::shared_ptr<Backend> backend);

} // namespace base::log
