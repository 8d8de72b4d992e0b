#include "desktop/launch/profiled_command.hpp"

#include "base/text/utf8.hpp"

namespace desktop::launch {
namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

} // namespace

std::expected<ProfiledCommand, AppError> build_profiled_command(const ProfilerSpec& spec,
                                                                std::string_view executable,
                                                                const std::filesystem::path& base) {
  const std::string_view given = spec.program ? trim(*spec.program) : std::string_view{};
  ProfiledCommand command;
  const std::string base_text = base::text::path_to_utf8_lossy(base);
  switch (spec.kind) {
  case ProfilerKind::Nsys: {
    command.program = given.empty() ? "nsys" : std::string(given);
    command.args = {"profile",
                    "-o",
                    base_text,
                    "--force-overwrite=true",
                    "--trace=cuda,opengl,nvtx",
                    "--sample=none",
                    "--cpuctxsw=none"};
    command.args.insert(command.args.end(), spec.extra_args.begin(), spec.extra_args.end());
    command.args.emplace_back(executable);
    auto report = base;
    report.replace_extension("nsys-rep");
    command.report_path = report;
    break;
  }
  case ProfilerKind::Vtune:
    command.program = given.empty() ? "vtune" : std::string(given);
    command.args = {"-collect", "gpu-offload", "-r", base_text};
    command.args.insert(command.args.end(), spec.extra_args.begin(), spec.extra_args.end());
    command.args.emplace_back("--");
    command.args.emplace_back(executable);
    command.report_path = base;
    break;
  case ProfilerKind::Custom:
    if (given.empty())
      return std::unexpected(
          AppError{ErrorCode::ValidationError,
                   "profiler 'custom' requires a 'program' (the wrapper executable to run)"});
    command.program = std::string(given);
    command.args = spec.extra_args;
    command.args.emplace_back(executable);
    break;
  }
  return command;
}

} // namespace desktop::launch
