// What the process list says of a few processes by id: whether each is alive, its name and
// the path of its executable. A process that has ended but is not yet reaped counts as gone.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace platform {

struct ProcessEntry {
  // The process's short name, as the system keeps it (at most 15 bytes here); raw bytes.
  std::string name;
  // The executable's path, when it can be read; raw bytes.
  std::optional<std::string> exe_path;
};

// The live processes among `pids`, one entry per id; an empty list reads nothing.
std::map<std::uint32_t, ProcessEntry> process_table_for_pids(std::span<const std::uint32_t> pids);

} // namespace platform
