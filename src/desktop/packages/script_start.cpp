#include "desktop/packages/script_start.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/api/shared_rules.hpp"
#include "desktop/process/process.hpp"
#include "desktop/records/error_chain.hpp"
#include "platform/host.hpp"
#include "zel/core/project/package_env.hpp"
#include "zel/core/python/script_env.hpp"

namespace desktop::packages {
namespace {

AppError package_error(std::string message) {
  return AppError{ErrorCode::PackageError, std::move(message), std::nullopt};
}

} // namespace

std::expected<platform::Child, AppError>
start_package_script(const std::filesystem::path& root,
                     const ::zel::package::PackageManifest& manifest, std::string_view script_name,
                     std::string_view label) {
  if (api::is_hook_script_name(script_name))
    return std::unexpected(package_error(fmt::format(
        "'{}' is a reserved bf_* hook and cannot be run as a user script", script_name)));
  auto entry = ::zel::package::manifest_script_entry(manifest, script_name);
  if (!entry)
    return std::unexpected(
        package_error(fmt::format("Script '{}' not found in package", script_name)));
  auto command = ::zel::package::script_cmd_for_os(*entry, platform::host().platform_name);
  if (!command)
    return std::unexpected(
        package_error(fmt::format("Script '{}' has no command for the current OS", script_name)));

  const std::string root_text = base::text::path_to_utf8_lossy(root);
  environment::EnvMap env{{"ZEL_PACKAGE_ROOT", root_text}};
  auto venv = ::zel::core::prepare_script_venv(*entry);
  if (!venv)
    return std::unexpected(
        package_error(fmt::format("Failed to prepare environment for script '{}': {}", script_name,
                                  records::format_error_chain(venv.error()))));
  ::zel::core::apply_package_env(*venv, env);

  base::log::info(kPackageScriptsTarget, "Running package script '{}' at {}: {}", script_name,
                  root_text, *command);
  if (venv->path_prepend)
    base::log::debug(kPackageScriptsTarget, "[{}] using venv bin: {}", label,
                     base::text::path_to_utf8_lossy(*venv->path_prepend));
  return process::spawn_script_process(*command, root, env, label);
}

} // namespace desktop::packages
