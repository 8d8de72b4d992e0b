#include "desktop/settings/open_folders.hpp"

#include <filesystem>

#include "desktop/environment/env.hpp"
#include "platform/desktop/shell_open.hpp"
#include "platform/os_error.hpp"

namespace desktop::settings {
namespace {

namespace fs = std::filesystem;

AppError validation_error(std::string message) {
  return AppError{ErrorCode::ValidationError, std::move(message), std::nullopt, std::nullopt};
}

AppError internal_error(std::string message) {
  return AppError{ErrorCode::InternalError, std::move(message), std::nullopt, std::nullopt};
}

std::expected<Unit, AppError> open_with_default_program(const fs::path& target) {
  if (auto opened = platform::desktop::open_with_default_program(target.string()); !opened)
    return std::unexpected(
        internal_error("Failed to open " + target.string() + ": " + opened.error().message()));
  return Unit{};
}

} // namespace

std::expected<Unit, AppError> open_logs_dir() {
  auto logs = environment::logs_dir();
  if (!logs)
    return std::unexpected(std::move(logs.error()));
  if (auto created = environment::create_app_dir_all(*logs); !created)
    return std::unexpected(AppError{ErrorCode::FilesystemError,
                                    "Failed to create " + logs->string() + ": " +
                                        platform::os_error_text(created.error()),
                                    std::nullopt, std::nullopt});
  return open_with_default_program(*logs);
}

std::expected<Unit, AppError> open_path(const std::string& path) {
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  const fs::path requested(path);
  const auto refused = [&] {
    return std::unexpected(
        validation_error("Only paths under ~/.brackenfold can be opened: " + path));
  };
  if (!requested.is_absolute())
    return refused();
  std::error_code ec;
  if (!fs::exists(requested, ec))
    return std::unexpected(validation_error("Path does not exist: " + path));
  const fs::path root = fs::weakly_canonical(*home, ec);
  const fs::path real = fs::canonical(requested, ec);
  const fs::path inside = ec ? fs::path() : real.lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..")
    return refused();
  return open_with_default_program(real);
}

} // namespace desktop::settings
