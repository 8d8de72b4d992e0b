#include "zel/core/python/venv_dirs.hpp"

#include "platform/fs/directory.hpp"
#include "platform/host.hpp"
#include "zel/core/store/storage.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace zel::core {

std::expected<std::filesystem::path, PythonError> venvs_root_dir() {
  auto home = zel_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  return *home / "venvs";
}

std::filesystem::path venv_site_packages_dir(const std::filesystem::path& venv) {
  const platform::HostFacts& host = platform::host();
  const std::filesystem::path lib = venv / std::string(host.venv_site_packages_root);
  if (host.os == platform::OsFamily::Windows)
    return lib / "site-packages";
  std::vector<std::string> versions;
  if (auto entries = platform::fs::list_dir(lib)) {
    for (const auto& entry : *entries)
      if (entry.kind != platform::fs::DirEntry::Kind::Other && entry.name.starts_with("python"))
        versions.push_back(entry.name);
  }
  if (versions.empty())
    return lib / "site-packages";
  return lib / *std::min_element(versions.begin(), versions.end()) / "site-packages";
}

std::filesystem::path venv_scripts_dir(const std::filesystem::path& venv,
                                       const platform::HostFacts& host) {
  return venv_python_exe(venv, host).parent_path();
}

std::filesystem::path venv_python_exe(const std::filesystem::path& venv,
                                      const platform::HostFacts& host) {
  return venv / std::filesystem::path(std::string(host.venv_python_relative));
}

} // namespace zel::core
