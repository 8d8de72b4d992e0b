// The running program itself: the arguments and executable it was started with, starting it
// afresh in its own place, and leaving at once.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// The program's arguments, its own path first, as the system recorded them at start.
std::vector<std::string> own_arguments();

// The executable's path as it was at the first call. Read once, so that a later replacement
// of the install folder (a self-update) does not change it.
const std::filesystem::path& own_executable();

// The process's current folder; empty when it cannot be read.
std::filesystem::path current_dir();

// Replaces this process with `program` run with `argv` (its own name first). Returns only
// when that fails.
std::error_code replace_process(const std::filesystem::path& program,
                                const std::vector<std::string>& argv);

// Ends the process at once with `code`: no exit handlers, no destructors. Buffered standard
// streams are flushed first.
[[noreturn]] void exit_immediately(int code);

} // namespace platform
