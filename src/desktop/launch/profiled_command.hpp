// What a profile launch starts instead of Houdini: the profiler, its arguments ending with the
// Houdini executable, and where its report is expected.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/launch/profiler.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::launch {

struct ProfiledCommand {
  std::string program;
  std::vector<std::string> args; // the last is always the executable
  std::optional<std::filesystem::path> report_path;
};

// nsys: "profile -o <base> --force-overwrite=true --trace=cuda,opengl,nvtx --sample=none
// --cpuctxsw=none", the extra arguments, the executable; its report is the base with
// ".nsys-rep". vtune: "-collect gpu-offload -r <base>", the extra arguments, "--", the
// executable; its report is the base folder. custom: the extra arguments and the executable,
// no report; validation_error without a program. Touches nothing on disk.
std::expected<ProfiledCommand, AppError> build_profiled_command(const ProfilerSpec& spec,
                                                                std::string_view executable,
                                                                const std::filesystem::path& base);

} // namespace desktop::launch
