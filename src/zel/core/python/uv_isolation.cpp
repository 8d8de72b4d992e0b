#include "zel/core/python/uv_isolation.hpp"

#include "base/fs/atomic_write.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "base/toml/toml_writer.hpp"
#include "zel/core/store/storage.hpp"

#include <algorithm>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kTarget = "zel_core::python::uv";

std::expected<void, PythonError> create_dir(const fs::path& dir) {
  std::error_code code;
  fs::create_directories(dir, code);
  if (code)
    return std::unexpected(PythonError::from_io(
        base::fs::IoOp{"create directory", dir, base::fs::IoError::from_code(code)}));
  return {};
}

} // namespace

EnvPairs uv_isolation_env_for(const fs::path& zel_home) {
  return {
      {"UV_CACHE_DIR", (zel_home / "uv-cache").string()},
      {"UV_CONFIG_FILE", (zel_home / "uv-config/uv.toml").string()},
      {"UV_NO_SYNC", "1"},
      {"UV_SYSTEM_PYTHON", "0"},
      {"UV_PYTHON_INSTALL_DIR", (zel_home / "uv-python").string()},
      {"UV_PYTHON_DOWNLOADS", "automatic"},
  };
}

std::expected<EnvPairs, PythonError> uv_isolation_env() {
  auto home = zel_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  return uv_isolation_env_for(*home);
}

std::string uv_toml_text(const fs::path& zel_home) {
  std::string cache = base::text::path_to_utf8_lossy(zel_home / "uv-cache");
  std::replace(cache.begin(), cache.end(), '\\', '/');
  // An escaped string: a quote in the folder's name cannot end the value early.
  return "# ZEL UV isolation configuration\ncache-dir = " +
         base::toml::toml_string(cache, "uv cache folder is UTF-8") + "\n";
}

std::expected<void, PythonError> configure_uv_isolation(const fs::path& zel_home) {
  base::log::debug(kTarget, "Setting up UV isolation in {}", zel_home.string());
  if (auto made = create_dir(zel_home / "uv-cache"); !made)
    return made;
  if (auto made = create_dir(zel_home / "uv-config"); !made)
    return made;
  const fs::path file = zel_home / "uv-config" / "uv.toml";
  const std::string text = uv_toml_text(zel_home);
  // Replaced whole, so that a uv starting meanwhile never reads half a file.
  if (auto written = base::fs::atomic_write(file, text, {.create_parents = false}); !written)
    return std::unexpected(PythonError::from_io(
        base::fs::IoOp{"write", file, base::fs::IoError::from_code(written.error())}));
  base::log::info(kTarget, "UV isolation configured");
  return {};
}

} // namespace zel::core
