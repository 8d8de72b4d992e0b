#include "platform/desktop/shell_open.hpp"

#include "platform/process/process.hpp"

#include <algorithm>

namespace platform::desktop {
namespace {

constexpr std::string_view kOpener = "xdg-open";

} // namespace

std::expected<void, DesktopError> open_with_default_program(std::string_view target) {
  if (target.empty() || target.front() == '-') {
    return std::unexpected(DesktopError{FileFailure{
        "open", std::string(target), std::make_error_code(std::errc::invalid_argument)}});
  }
  SpawnOptions options;
  options.program = std::string(kOpener);
  options.args = {std::string(target)};
  options.in = Stdio::null();
  options.out = Stdio::null();
  options.err = Stdio::null();
  options.new_session = true;
  auto child = spawn(options);
  if (!child) {
    if (child.error().kind == SpawnError::Kind::NotFound)
      return std::unexpected(DesktopError{ToolMissing{std::string(kOpener)}});
    return std::unexpected(
        DesktopError{ToolFailed{std::string(kOpener), -1, child.error().message()}});
  }
  // Dropping the child leaves it running; it is reaped when it ends.
  return {};
}

std::expected<void, DesktopError>
reveal_in_file_manager(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::filesystem::path> folders;
  for (const auto& path : paths) {
    if (!path.is_absolute()) {
      return std::unexpected(DesktopError{
          FileFailure{"reveal", path, std::make_error_code(std::errc::invalid_argument)}});
    }
    auto folder = path.lexically_normal();
    if (folder.has_filename())
      folder = folder.parent_path();
    else
      folder = folder.parent_path().parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(std::move(folder));
  }
  for (const auto& folder : folders) {
    if (auto opened = open_with_default_program(folder.native()); !opened)
      return opened;
  }
  return {};
}

} // namespace platform::desktop
