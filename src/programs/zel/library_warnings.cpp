#include "programs/zel/library_warnings.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "base/log/backend.hpp"

namespace zel_cli {
namespace {

class WarningLines : public base::log::Backend {
public:
  bool enabled(std::string_view, base::log::Level level) const override {
    return level <= base::log::Level::Warn;
  }
  // From any of the library's threads: one whole line at a time.
  void write(std::string_view, base::log::Level, std::string_view message) override {
    std::lock_guard lock(mutex_);
    fmt::print(stderr, "warning: {}\n", message);
    std::fflush(stderr);
  }
  void flush() override { std::fflush(stderr); }

private:
  std::mutex mutex_;
};

} // namespace

void show_library_warnings() {
  base::log::set_backend(std::make_shared<WarningLines>());
}

} // namespace zel_cli
