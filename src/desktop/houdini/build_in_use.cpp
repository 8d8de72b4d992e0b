#include "desktop/houdini/build_in_use.hpp"

#include <fmt/core.h>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "platform/process/folder_users.hpp"

namespace desktop::houdini {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::houdini";

// "process 4242 (houdini)", "... and process 4250 (hython)", "..., ... and ...".
std::string process_list(const std::vector<platform::FolderUser>& users) {
  std::string out;
  for (std::size_t i = 0; i < users.size(); ++i) {
    if (i > 0)
      out += i + 1 == users.size() ? " and " : ", ";
    out +=
        fmt::format("process {} ({})", users[i].pid, base::text::to_utf8_lossy(users[i].program));
  }
  return out;
}

} // namespace

std::expected<void, AppError> refuse_builds_in_use(std::span<const std::filesystem::path> folders,
                                                   std::string_view doing) {
  for (const auto& folder : folders) {
    const auto users = platform::processes_using_folder(folder);
    if (users.empty())
      continue;
    const std::string message =
        fmt::format("Cannot {} {}: its files are in use by {}. Quit {} and try again.", doing,
                    base::text::path_to_utf8_lossy(folder), process_list(users),
                    users.size() == 1 ? "it" : "them");
    base::log::warn(kTarget, "{}", message);
    return std::unexpected(AppError{ErrorCode::HoudiniError, message, std::nullopt});
  }
  return {};
}

} // namespace desktop::houdini
