// Paired runs of ours and a single-purpose peer on two cores, twice: with the two cores idle,
// and with a busy loop on each of them at the same priority, as when Houdini keeps every core
// busy beside us. Each run is charged its wall time and its CPU (user + system of every thread
// of this process and of the children it waited for), so that threads which buy wall time on
// idle cores show what they cost. One line per measure:
//   "<measure>: wall 0.71x, cpu 1.04x, busy wall 0.97x, busy cpu 1.03x [load 3.2]"
// each ratio the median of ours / peer over the pairs.
#pragma once

#include "machine_load.hpp"
#include "paired_runs.hpp"

#include <csignal>
#include <cstdlib>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// The cores a bench runs on: BENCH_CORES="a,b" (cores the machine has), else the last two this
// process may use. The whole process and every child it starts are pinned there.
inline std::vector<int> bench_cores() {
  std::vector<int> cores;
  if (const char* named = std::getenv("BENCH_CORES"); named != nullptr && *named != '\0') {
    std::string text = named;
    std::size_t at = 0;
    while (at <= text.size()) {
      const std::size_t comma = std::min(text.find(',', at), text.size());
      cores.push_back(std::atoi(text.substr(at, comma - at).c_str()));
      at = comma + 1;
    }
    return cores;
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  for (int core = CPU_SETSIZE - 1; core >= 0 && cores.size() < 2; --core)
    if (CPU_ISSET(core, &allowed))
      cores.insert(cores.begin(), core);
  return cores;
}

inline void pin_to(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int core : cores)
    CPU_SET(core, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) {
    fmt::print(stderr, "could not pin the bench to its cores\n");
    std::exit(1);
  }
}

// Pins this process (and so everything it starts from now on) to the bench's cores.
inline std::vector<int> pin_to_bench_cores() {
  const std::vector<int> cores = bench_cores();
  pin_to(cores);
  return cores;
}

// The cores the process may run on when made, given back when it goes: for the figures a
// bench takes after its two-core rounds.
class SavedAffinity {
public:
  SavedAffinity() {
    CPU_ZERO(&cores_);
    sched_getaffinity(0, sizeof cores_, &cores_);
  }
  ~SavedAffinity() { sched_setaffinity(0, sizeof cores_, &cores_); }
  SavedAffinity(const SavedAffinity&) = delete;
  SavedAffinity& operator=(const SavedAffinity&) = delete;

private:
  cpu_set_t cores_;
};

// CPU seconds spent so far by this process's threads and by its children already waited for.
inline double cpu_seconds_so_far() {
  const auto total = [](const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  return total(self) + total(children);
}

// One busy loop per core, each pinned to its core, for as long as the object lives. The loops
// are reaped only when it goes, so their own CPU never reaches a figure taken meanwhile.
class BusyLoad {
public:
  explicit BusyLoad(const std::vector<int>& cores) {
    for (int core : cores) {
      const pid_t pid = fork();
      if (pid == 0) {
        pin_to({core});
        volatile unsigned long spin = 0;
        for (;;)
          spin = spin + 1;
      }
      if (pid > 0)
        loops_.push_back(pid);
    }
  }
  ~BusyLoad() {
    for (pid_t pid : loops_)
      kill(pid, SIGKILL);
    for (pid_t pid : loops_)
      waitpid(pid, nullptr, 0);
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

private:
  std::vector<pid_t> loops_;
};

struct Cost {
  double wall;
  double cpu;
};

inline Cost cost_of(const Side& side) {
  side.prepare();
  const double cpu_before = cpu_seconds_so_far();
  const double wall = seconds(side.work);
  return {wall, cpu_seconds_so_far() - cpu_before};
}

struct RatioSet {
  double wall;
  double cpu;
};

// `pairs` pairs of runs (at least five), alternating which side goes first; medians of the
// ratios ours / peer.
inline RatioSet ratios_of(const Side& ours, const Side& peer, int pairs) {
  std::vector<double> wall, cpu;
  for (int pair = 0; pair < pairs; ++pair) {
    Cost a{}, b{};
    if (pair % 2 == 0) {
      a = cost_of(ours);
      b = cost_of(peer);
    } else {
      b = cost_of(peer);
      a = cost_of(ours);
    }
    wall.push_back(a.wall / b.wall);
    cpu.push_back(b.cpu > 0 ? a.cpu / b.cpu : 0);
    // BF_BENCH_VERBOSE=1: every pair's figures, to see what a median hides.
    if (std::getenv("BF_BENCH_VERBOSE") != nullptr)
      fmt::print(stderr,
                 "  pair {}: ours wall {:.3f} s cpu {:.3f} s, peer wall {:.3f} s cpu {:.3f} s\n",
                 pair + 1, a.wall, a.cpu, b.wall, b.cpu);
  }
  return {median(wall), median(cpu)};
}

struct IdleAndBusy {
  RatioSet idle;
  RatioSet busy;
};

// Both rounds of a measure on the bench's cores: idle, then under the busy loops.
inline IdleAndBusy idle_and_busy(const Side& ours, const Side& peer, int pairs = 5) {
  const std::vector<int> cores = pin_to_bench_cores();
  IdleAndBusy figures{};
  figures.idle = ratios_of(ours, peer, std::max(pairs, 5));
  {
    BusyLoad load(cores);
    figures.busy = ratios_of(ours, peer, std::max(pairs, 5));
  }
  return figures;
}

inline void print_idle_and_busy(const std::string& measure, const IdleAndBusy& figures) {
  fmt::print("{}: wall {:.2f}x, cpu {:.2f}x, busy wall {:.2f}x, busy cpu {:.2f}x {}\n", measure,
             figures.idle.wall, figures.idle.cpu, figures.busy.wall, figures.busy.cpu, load_note());
  std::fflush(stdout);
}

} // namespace bench
