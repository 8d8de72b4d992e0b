#include "zel/core/python/managed_python.hpp"

#include "base/log/log.hpp"
#include "zel/core/python/uv_offline.hpp"

namespace zel::core {
namespace {

constexpr std::string_view kTarget = "zel_core::python::uv";

} // namespace

ManagedPythonCache& managed_python_cache() {
  static auto* cache = new ManagedPythonCache();
  return *cache;
}

std::expected<void, PythonError> ensure_managed_python(std::string_view version) {
  ManagedPythonCache& cache = managed_python_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (cache.installed.contains(std::string(version)))
      return {};
  }
  base::log::debug(kTarget, "Ensuring managed Python {} is available", version);
  auto installed = run_uv_reaching_index({"python", "install", std::string(version)},
                                         "Python " + std::string(version));
  if (!installed)
    return std::unexpected(with_uv_context(
        std::move(installed.error()), "Failed to install managed Python " + std::string(version)));
  std::lock_guard lock(cache.mutex);
  cache.installed.insert(std::string(version));
  return {};
}

} // namespace zel::core
