#include "desktop/houdini/install_output.hpp"

#include <vector>

#include <fmt/core.h>

#include "base/text/trim.hpp"

namespace desktop::houdini {

std::string tail_lines(std::string_view text, std::size_t count) {
  if (count == 0)
    return {};
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && line.ends_with('\r'))
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  const std::size_t first = lines.size() > count ? lines.size() - count : 0;
  std::string out;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i > first)
      out += '\n';
    out += lines[i];
  }
  return out;
}

std::string installer_failure_message(int exit_code, std::string_view trimmed_log,
                                      std::string_view starter_stdout,
                                      std::string_view starter_stderr) {
  std::string message = fmt::format("Houdini installer exited with code {}.", exit_code);
  if (!trimmed_log.empty())
    return message + "\n\nInstaller output:\n" + tail_lines(trimmed_log, 30);
  const std::string starter_text = std::string(starter_stderr) + "\n" + std::string(starter_stdout);
  const std::string_view starter = base::text::trim_whitespace(starter_text);
  if (!starter.empty())
    message += "\n\nPowerShell output:\n" + tail_lines(starter, 30);
  if (exit_code == 2)
    message += fmt::format(
        "\n\nThe installer produced no output. NSIS exit code 2 usually means the installer "
        "silently dropped to interactive mode (which cannot respond while running elevated + "
        "hidden). The most common cause is a stale EULA date: if SideFX has revised their "
        "license since {}, update SIDEFX_CURRENT_EULA_DATE in the desktop client. Other "
        "possibilities: insufficient disk space, locked install directory, or an antivirus "
        "quarantining the downloaded installer.",
        kSidefxCurrentEulaDate);
  return message;
}

} // namespace desktop::houdini
