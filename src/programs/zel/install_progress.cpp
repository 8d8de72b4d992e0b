#include "programs/zel/install_progress.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zel_cli {
namespace {

using Stage = zel::core::DependencyProgress::Stage;

// At most this often is the bar redrawn for bytes alone; a package landing redraws it at once.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr std::string_view kClearLine = "\r\x1b[K";

} // namespace

std::string byte_count_text(std::uint64_t bytes) {
  if (bytes >= 1'000'000)
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1e6);
  if (bytes >= 1'000)
    return fmt::format("{:.0f} kB", static_cast<double>(bytes) / 1e3);
  return fmt::format("{} B", bytes);
}

InstallProgress::InstallProgress(std::FILE* out, std::optional<int> columns, std::size_t packages,
                                 bool checked_after)
    : out_(out), columns_(columns), packages_(packages), checked_after_(checked_after) {}

void InstallProgress::update(const zel::core::DependencyProgress& event) {
  std::lock_guard lock(mutex_);
  Package& package = state_[event.name];
  switch (event.stage) {
  case Stage::Started: draw_bar(false); return;
  case Stage::Downloading:
    package.received = event.received;
    package.total = event.total;
    draw_bar(false);
    return;
  case Stage::Installed:
  case Stage::Failed:
    if (package.done)
      return;
    package.done = true;
    ++done_;
    if (event.stage == Stage::Failed && !first_failed_)
      first_failed_ = event.name;
    if (event.stage == Stage::Installed && checked_after_) {
      waiting_lines_.push_back(fmt::format("installed {}\n", event.name));
      draw_bar(true);
      return;
    }
    if (bar_shown_)
      fmt::print(out_, "{}", kClearLine);
    fmt::print(out_, "{} {}\n", event.stage == Stage::Installed ? "installed" : "failed   ",
               event.name);
    bar_shown_ = false;
    draw_bar(true);
    std::fflush(out_);
    return;
  }
}

void InstallProgress::finish(bool installed) {
  std::lock_guard lock(mutex_);
  if (bar_shown_)
    fmt::print(out_, "{}", kClearLine);
  bar_shown_ = false;
  if (installed)
    for (const std::string& line : waiting_lines_)
      fmt::print(out_, "{}", line);
  waiting_lines_.clear();
  std::fflush(out_);
}

std::optional<std::string> InstallProgress::first_failed() const {
  std::lock_guard lock(mutex_);
  return first_failed_;
}

void InstallProgress::draw_bar(bool force) {
  if (!columns_)
    return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && bar_shown_ && now - last_draw_ < kRedrawEvery)
    return;
  last_draw_ = now;
  fmt::print(out_, "{}{}", kClearLine, bar_text());
  bar_shown_ = true;
  std::fflush(out_);
}

std::string InstallProgress::bar_text() const {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  for (const auto& [name, package] : state_) {
    received += package.received;
    total += package.total.value_or(package.received);
  }
  const std::string counts = fmt::format(" {}/{} packages", done_, packages_);
  const std::string bytes =
      received > 0 ? fmt::format(", {} of {}", byte_count_text(received), byte_count_text(total))
                   : std::string();
  const int room = *columns_ - static_cast<int>(counts.size() + bytes.size()) - 3;
  const int width = std::clamp(room, 0, 30);
  const std::size_t filled = packages_ == 0 ? static_cast<std::size_t>(width)
                                            : done_ * static_cast<std::size_t>(width) / packages_;
  std::string bar = "[";
  bar.append(filled, '#');
  bar.append(static_cast<std::size_t>(width) - filled, '-');
  bar += "]";
  std::string text = (width > 0 ? bar : std::string()) + counts + bytes;
  if (static_cast<int>(text.size()) >= *columns_)
    text.resize(static_cast<std::size_t>(std::max(*columns_ - 1, 0)));
  return text;
}

} // namespace zel_cli
