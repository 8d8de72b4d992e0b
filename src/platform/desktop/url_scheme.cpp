#include "platform/desktop/url_scheme.hpp"

#include "platform/process/capture.hpp"
#include "platform/xdg_dirs.hpp"

namespace platform::desktop {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMimeTool = "xdg-mime";

std::expected<CapturedRun, DesktopError> run_tool(std::vector<std::string> args) {
  SpawnOptions options;
  options.program = std::string(kMimeTool);
  options.args = std::move(args);
  auto run = run_capture(std::move(options), 15s);
  if (!run) {
    if (run.error().kind == CaptureError::Kind::Spawn &&
        run.error().spawn.kind == SpawnError::Kind::NotFound) {
      return std::unexpected(DesktopError{ToolMissing{std::string(kMimeTool)}});
    }
    return std::unexpected(
        DesktopError{ToolFailed{std::string(kMimeTool), -1, run.error().message()}});
  }
  if (!run->status.success()) {
    return std::unexpected(
        DesktopError{ToolFailed{std::string(kMimeTool), run->status.code, run->output}});
  }
  return *run;
}

} // namespace

std::expected<std::filesystem::path, DesktopError> applications_dir() {
  const auto data = xdg::data_home();
  if (!data)
    return std::unexpected(DesktopError{NoUserFolder{}});
  return *data / "applications";
}

std::string scheme_mime_type(std::string_view scheme) {
  return "x-scheme-handler/" + std::string(scheme);
}

std::expected<void, DesktopError> set_default_scheme_handler(std::string_view desktop_file,
                                                             std::string_view scheme) {
  auto run = run_tool({"default", std::string(desktop_file), scheme_mime_type(scheme)});
  if (!run)
    return std::unexpected(run.error());
  return {};
}

std::expected<std::string, DesktopError> default_scheme_handler(std::string_view scheme) {
  auto run = run_tool({"query", "default", scheme_mime_type(scheme)});
  if (!run)
    return std::unexpected(run.error());
  std::string name = run->output;
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' '))
    name.pop_back();
  return name;
}

} // namespace platform::desktop
