#include "zel/core/script_run/prepared_script.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "zel/config/load.hpp"
#include "zel/core/project/package_env.hpp"
#include "zel/core/project/project.hpp"
#include "zel/core/python/package_python_env.hpp"
#include "zel/core/python/script_env.hpp"
#include "zel/core/script_run/command_line.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/package/package_platform.hpp"

#include <fmt/format.h>
#include <memory>
#include <optional>
#include <variant>

namespace zel::core {
namespace {

constexpr std::string_view kTarget = "zel_core::script_run";

std::optional<std::string_view> os_name(package::PackagePlatform platform) {
  using P = package::PackagePlatform;
  switch (platform) {
  case P::LinuxX86_64:
  case P::LinuxAarch64: return "linux";
  case P::MacosX86_64:
  case P::MacosAarch64: return "macos";
  case P::WindowsX86_64:
  case P::WindowsAarch64: return "windows";
  case P::Universal: break;
  }
  return std::nullopt;
}

std::expected<void, ScriptRunError>
apply_package_python_env(std::string_view name, const std::filesystem::path& root,
                         const package::ScriptEnv& script,
                         std::map<std::string, std::string>& env) {
  auto config = config::load_config();
  if (!config)
    return std::unexpected(ScriptRunError::Config{std::move(config.error())});
  auto store = init_package_storage(config->storage);
  if (!store)
    return std::unexpected(ScriptRunError::StorageInit{
        std::make_shared<const StorageError>(std::move(store.error()))});
  auto project = open_project(root, std::make_shared<const StorageManager>(std::move(*store)),
                              std::make_shared<const config::Config>(std::move(*config)));
  if (!project)
    return std::unexpected(wrap_script_error_with_context(name, std::move(project.error())));
  auto python = resolve_package_env(*project, script.requirements);
  if (!python)
    return std::unexpected(wrap_script_error_with_context(name, std::move(python.error())));
  apply_script_python_env(*python, env);
  if (python->scripts_dir)
    base::log::debug(kTarget, "zel script {}: using package venv bin {}", name,
                     python->scripts_dir->string());
  return {};
}

} // namespace

ScriptRunError wrap_script_error_with_context(std::string_view script, ProjectError error) {
  return ScriptRunError::PackageEnvironment{std::string(script),
                                            std::make_shared<const ProjectError>(std::move(error))};
}

std::expected<PreparedScript, ScriptRunError>
prepare_package_script_env(std::string_view name, const std::filesystem::path& package_root,
                           const package::ScriptEntry& entry, std::span<const std::string> args,
                           const std::map<std::string, std::string>& extra_vars,
                           const ScriptStatus& on_status) {
  const auto os = os_name(package::current_platform());
  auto command = package::script_cmd_for_os(entry, os);
  if (!command)
    return std::unexpected(ScriptRunError::NoCommandForHostOs{
        std::string(name), std::string(os.value_or("<unknown>"))});
  PreparedScript prepared{std::string(name), join_command_line(*command, args), package_root, {}};
  base::log::debug(kTarget, "zel script {}: {}", name, prepared.command_line);

  prepared.env["ZEL_PACKAGE_ROOT"] = base::text::path_to_utf8_lossy(package_root);
  for (const auto& [key, value] : extra_vars)
    prepared.env[key] = value;

  const auto* table = std::get_if<package::ScriptEntry::Table>(&entry.value);
  if (table != nullptr && table->package_env) {
    if (on_status)
      on_status("Preparing package environment");
    if (auto applied = apply_package_python_env(name, package_root, *table, prepared.env); !applied)
      return std::unexpected(std::move(applied.error()));
    return prepared;
  }
  if (table != nullptr && !table->requirements.empty() && on_status)
    on_status(fmt::format("Preparing script venv ({} requirement(s))", table->requirements.size()));
  auto venv = prepare_script_venv(entry);
  if (!venv)
    return std::unexpected(
        ScriptRunError::ScriptEnvironment{std::string(name), std::move(venv.error())});
  if (venv->path_prepend)
    base::log::debug(kTarget, "zel script {}: using venv bin {}", name,
                     venv->path_prepend->string());
  apply_package_env(*venv, prepared.env);
  return prepared;
}

} // namespace zel::core
