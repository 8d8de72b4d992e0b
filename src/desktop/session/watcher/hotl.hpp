// Running Houdini's asset tool: "-l" collapses an expanded asset folder into an asset file,
// "-t" expands an asset file into a folder. Blocking, without a window, output captured.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace desktop::session {

// Nothing on exit code 0; otherwise the failure's text: "spawn hotl {}: {}" when it cannot
// start, "hotl {} {} {} failed: {}" with the flag, both paths and the tool's trimmed standard
// error.
std::expected<void, std::string> run_hotl(const std::filesystem::path& tool, std::string_view flag,
                                          const std::filesystem::path& first,
                                          const std::filesystem::path& second);

} // namespace desktop::session
