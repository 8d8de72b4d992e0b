#include "desktop/session/watcher/hotl.hpp"

#include <fmt/format.h>

#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "platform/process/captured_output.hpp"
#include "platform/process/process.hpp"

namespace desktop::session {

std::expected<void, std::string> run_hotl(const std::filesystem::path& tool, std::string_view flag,
                                          const std::filesystem::path& first,
                                          const std::filesystem::path& second) {
  platform::SpawnOptions options;
  options.program = tool;
  options.args = {std::string(flag), first.string(), second.string()};
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  options.hide_console_window = true;
  auto child = platform::spawn(options);
  if (!child)
    return std::unexpected(fmt::format("spawn hotl {}: {}", base::text::path_to_utf8_lossy(tool),
                                       child.error().message()));
  auto output = platform::wait_with_output(*child);
  if (!output)
    return std::unexpected(fmt::format("spawn hotl {}: {}", base::text::path_to_utf8_lossy(tool),
                                       output.error().message()));
  if (output->status.code != 0) {
    const std::string err = base::text::to_utf8_lossy(output->err);
    return std::unexpected(
        fmt::format("hotl {} {} {} failed: {}", flag, base::text::path_to_utf8_lossy(first),
                    base::text::path_to_utf8_lossy(second), base::text::trim_whitespace(err)));
  }
  return {};
}

} // namespace desktop::session
