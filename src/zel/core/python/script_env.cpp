#include "zel/core/python/script_env.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "zel/core/python/resolve.hpp"
#include "zel/core/python/uv_install.hpp"
#include "zel/core/python/uv_run.hpp"
#include "zel/core/python/venv_dirs.hpp"
#include "zel/core/python/venv_manager.hpp"

#include <variant>

namespace zel::core {
namespace {

constexpr std::string_view kTarget = "zel_core::python::script_env";

} // namespace

std::expected<PackageEnv, PythonError> prepare_script_venv(const package::ScriptEntry& entry) {
  const auto* table = std::get_if<package::ScriptEntry::Table>(&entry.value);
  if (table == nullptr || (!table->python && table->requirements.empty()))
    return PackageEnv{};
  if (auto uv = ensure_uv_available(); !uv)
    return std::unexpected(std::move(uv.error()));
  const std::string version_text = table->python.value_or("3.11");
  auto version = parse_python_version(version_text);
  if (!version)
    return std::unexpected(std::move(version.error()));

  ResolvedDependencySet set{{}, *version};
  if (!table->requirements.empty()) {
    base::log::info(kTarget, "Resolving {} requirement(s) for script venv (python {})",
                    table->requirements.size(), version_text);
    auto resolved = python_error_context(resolve_python_dependencies(table->requirements, *version),
                                         "Failed to resolve script requirements");
    if (!resolved)
      return std::unexpected(std::move(resolved.error()));
    set = std::move(*resolved);
  } else {
    base::log::info(kTarget, "Preparing script venv (python {}, no requirements)", version_text);
  }
  auto venvs = venvs_root_dir();
  if (!venvs)
    return std::unexpected(std::move(venvs.error()));
  auto venv = VenvManager(*venvs).ensure_venv(set, {});
  if (!venv)
    return std::unexpected(std::move(venv.error()));
  return PackageEnv{{{"VIRTUAL_ENV", base::text::path_to_utf8_lossy(*venv)}},
                    venv_scripts_dir(*venv)};
}

} // namespace zel::core
