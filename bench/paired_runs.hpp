// What the benchmarks that measure us against a system tool share: timing a piece of work,
// running a shell command (a failure ends the benchmark), quoting a path for the shell, and
// paired runs of the two sides in turn, alternating which goes first, summed up by medians.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    fmt::print(stderr, "command failed: {}\n", command);
    std::exit(1);
  }
}

inline std::string quoted(const std::filesystem::path& path) {
  return "'" + path.native() + "'";
}

// The value below which `fraction` of the values lie, between neighbours where it falls between.
inline double quantile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const double at = fraction * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One side of a comparison: what is made ready before each run (not timed), and the run.
struct Side {
  std::function<void()> prepare;
  std::function<void()> work;
};

struct Paired {
  double ours;
  double theirs;
  double ratio; // the median of ours / theirs, pair by pair
  // The quartiles of ours / theirs: half the pairs lie between them.
  double ratio_q1;
  double ratio_q3;
};

// Runs the two sides `pairs` times in turn, alternating which goes first.
inline Paired paired(const Side& ours, const Side& theirs, int pairs) {
  const auto timed = [](const Side& side) {
    side.prepare();
    return seconds(side.work);
  };
  std::vector<double> a, b, ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    double t_ours = 0, t_theirs = 0;
    if (pair % 2 == 0) {
      t_ours = timed(ours);
      t_theirs = timed(theirs);
    } else {
      t_theirs = timed(theirs);
      t_ours = timed(ours);
    }
    a.push_back(t_ours);
    b.push_back(t_theirs);
    ratios.push_back(t_ours / t_theirs);
  }
  return {median(a), median(b), median(ratios), quantile(ratios, 0.25), quantile(ratios, 0.75)};
}

} // namespace bench
