#include "zel/core/python/resolve.hpp"

#include "zel/core/python/managed_python.hpp"
#include "zel/core/python/requirements_file.hpp"
#include "zel/core/python/uv_offline.hpp"

namespace zel::core {

std::expected<ResolvedDependencySet, PythonError>
resolve_python_dependencies(std::span<const std::string> requirements,
                            const PythonVersion& python_version) {
  auto file = write_requirements_file(requirements);
  if (!file)
    return std::unexpected(std::move(file.error()));
  const std::string version = python_version_text(python_version);
  if (auto ensured = ensure_managed_python(version); !ensured)
    return std::unexpected(std::move(ensured.error()));
  auto compiled =
      run_uv_reaching_index({"pip", "compile", file->path().string(), "--python-version", version});
  if (!compiled)
    return std::unexpected(std::move(compiled.error()));
  return parse_compiled_requirements(compiled->stdout_bytes, python_version);
}

} // namespace zel::core
