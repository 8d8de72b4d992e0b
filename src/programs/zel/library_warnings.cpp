#include "programs/zel/library_warnings.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "base/log/backend.hpp"
#include "programs/zel/output.hpp"

namespace zel_cli {
namespace {

class WarningLines : public base::log::Backend {
public:
  bool enabled(std::string_view, base::log::Level level) const override {
    return level <= base::log::Level::Warn;
  }
  // From any of the library's threads: one whole line at a time. A warning quotes names from
  // the package folder and texts from outside, which are made printable as registry text is.
  void write(std::string_view, base::log::Level, std::string_view message) override {
    const std::string line = printable(message);
    std::lock_guard lock(mutex_);
    fmt::print(stderr, "warning: {}\n", line);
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
