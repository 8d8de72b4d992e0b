// The progress of an install as the user sees it. On a terminal: one line per package as it
// lands, under a bar of packages done and bytes downloaded that is redrawn in place. Piped:
// the same per-package lines only, nothing redrawn.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zel/core/sync/project_sync.hpp"

namespace zel_cli {

class InstallProgress {
public:
  // `columns`: the terminal's width when drawing on one, none for plain lines. `checked_after`:
  // a package that lands is not installed until the whole install has checked it (a locked
  // install compares every package with the lock at the end), so its line waits for finish.
  InstallProgress(std::FILE* out, std::optional<int> columns, std::size_t packages,
                  bool checked_after = false);

  // From the install tasks' threads.
  void update(const zel::core::DependencyProgress& event);
  // Clears the bar; the lines stay. `installed`: the install as a whole succeeded, so the lines
  // that waited for it are written.
  void finish(bool installed);
  // The package whose install failed first, if one did.
  std::optional<std::string> first_failed() const;

private:
  struct Package {
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    bool done = false;
  };

  void draw_bar(bool force);
  std::string bar_text() const;

  mutable std::mutex mutex_;
  std::FILE* out_;
  std::optional<int> columns_;
  std::size_t packages_;
  std::map<std::string, Package> state_;
  std::size_t done_ = 0;
  std::optional<std::string> first_failed_;
  bool checked_after_;
  std::vector<std::string> waiting_lines_;
  bool bar_shown_ = false;
  std::chrono::steady_clock::time_point last_draw_{};
};

// "1.5 MB", "820 kB", "12 B".
std::string byte_count_text(std::uint64_t bytes);

} // namespace zel_cli
